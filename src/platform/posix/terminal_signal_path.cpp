#include "platform/posix/terminal_signal_path.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <vector>

#include "platform/posix/adopted_ending.h"
#include "system/linux/linux_calls.h"
#include "system/signal_set.h"

namespace vorsk {

namespace {
// Signals whose default action ends the process. Faults of the process
// itself come apart: they are never held off, as a held one ends the
// process at once, the terminal left as it is.
constexpr int kEndingSignals[] = {
    SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT,   SIGABRT, SIGALRM, SIGUSR1,
    SIGUSR2,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
constexpr int kOtherHandled[] = {SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE};

// State shared with the signal handlers. Set up before the handlers are
// installed; gFinish is only changed while those handlers are held off.
volatile sig_atomic_t gActive = 0;
int gTtyFd = -1;
int gScreenFd = -1;
termios gSaved{};
char gFinish[128];
volatile sig_atomic_t gFinishLength = 0;
// When the answers the terminal still owes are due (zero: none owed);
// changed only while the writing handlers are held off.
timespec gAnswersDue{};
volatile sig_atomic_t gChildGroup = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gContinued = 0;
volatile sig_atomic_t gStopped = 0;
int gWakeWrite = -1;  // the path's wake pipe, by the number the handlers can use

// Every signal this path handles: the real-time ones too, as their default
// also ends the process.
std::vector<int> handledSignals() {
    std::vector<int> signals(std::begin(kEndingSignals), std::end(kEndingSignals));
    signals.insert(signals.end(), std::begin(kFaultSignals), std::end(kFaultSignals));
    signals.insert(signals.end(), std::begin(kOtherHandled), std::end(kOtherHandled));
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
    return signals;
}

// Signals whose handlers write to the terminal.
sigset_t writingHandlers() {
    sigset_t set = signalSet({SIGTSTP});
    for (int sig : kEndingSignals) sigaddset(&set, sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
    return set;
}

void writeFromHandler(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

long long millisecondsUntil(const timespec& due) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    constexpr long long kPerSecond = 1000;
    constexpr long long kNanosecondsPerMillisecond = 1000000;
    return (due.tv_sec - now.tv_sec) * kPerSecond +
           (due.tv_nsec - now.tv_nsec) / kNanosecondsPerMillisecond;
}

// Answers still on their way would reach the shell as typed: read and
// dropped, with anything typed meanwhile, until they are due.
void dropAnswersOwed() {
    if (gAnswersDue.tv_sec == 0 && gAnswersDue.tv_nsec == 0) return;
    for (long long left = millisecondsUntil(gAnswersDue); left > 0;
         left = millisecondsUntil(gAnswersDue)) {
        pollfd watched{gTtyFd, POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) continue;
        char dropped[256];
        const ssize_t n = read(gTtyFd, dropped, sizeof dropped);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return;
    }
}

// Async-signal-safe: the prebuilt bytes, the answers still owed dropped,
// then the saved modes.
void restoreFromHandler() {
    if (!gActive) return;
    if (gScreenFd >= 0)
        writeFromHandler(gScreenFd, gFinish, static_cast<std::size_t>(gFinishLength));
    if (gTtyFd >= 0) {
        dropAnswersOwed();
        tcflush(gTtyFd, TCIFLUSH);
        tcsetattr(gTtyFd, TCSANOW, &gSaved);
    }
}

void wake() {
    if (gWakeWrite < 0) return;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(gWakeWrite, &byte, 1);
}

[[noreturn]] void dieBy(int sig) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    const sigset_t only = signalSet({sig});
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);  // NOLINT(cert-err33-c): should it fail, _exit ends the process all the same
    _exit(128 + sig);
}

// A command asked to end as we end has this long before it is killed: what
// it started must not outlive us unseen.
constexpr long kCommandGraceMilliseconds = 1000;
constexpr long kLookMilliseconds = 20;

// Async-signal-safe: waits for the group to be gone, reaping our child, and
// kills what is left of it at the end of the grace.
void endGroupAfterGrace(pid_t group) {
    constexpr long kNanosecondsPerMillisecond = 1000000;
    const timespec look{0, kLookMilliseconds * kNanosecondsPerMillisecond};
    for (long waited = 0; waited < kCommandGraceMilliseconds; waited += kLookMilliseconds) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (kill(-group, 0) != 0 && errno == ESRCH) return;
        nanosleep(&look, nullptr);
    }
    kill(-group, SIGKILL);
}

[[noreturn]] void onFatalSignal(int sig) {
    const pid_t group = gChildGroup;
    if (group > 0) {
        kill(-group, sig == SIGHUP ? SIGHUP : SIGTERM);
        kill(-group, SIGCONT);  // a stopped command takes it only once continued
    }
    restoreFromHandler();
    gActive = 0;
    if (group > 0) endGroupAfterGrace(group);
    // What left the group (setsid) has come up to us as its parents ended.
    endAdoptedFromHandler();
    dieBy(sig);
}

// Gives the terminal back, stops, and on continuing asks the main flow to
// take the terminal again and redraw.
void onStopSignal(int) {
    const int savedErrno = errno;
    if (gActive) gStopped = 1;
    restoreFromHandler();
    struct sigaction ours {};
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    const sigset_t only = signalSet({SIGTSTP});
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    // NOLINTNEXTLINE(cert-err33-c): should it fail, the program simply carries on
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    gContinued = 1;
    wake();
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    gContinued = 1;
    wake();
    errno = savedErrno;
}

void onResize(int) {
    const int savedErrno = errno;
    gResized = 1;
    wake();
    errno = savedErrno;
}

// Writing to a closed pipe then fails with EPIPE instead of killing the
// process with the terminal still raw. Commands get the default back at exec.
void onBrokenPipe(int) {}

using Handler = void (*)(int);

Handler handlerFor(int sig) {
    switch (sig) {
        case SIGTSTP: return onStopSignal;
        case SIGCONT: return onContinue;
        case SIGWINCH: return onResize;
        case SIGPIPE: return onBrokenPipe;
        default: return onFatalSignal;
    }
}

// A signal ignored when the program started (nohup, a background job)
// stays ignored.
bool keepsIgnored(int sig) { return sig != SIGCONT && sig != SIGWINCH && sig != SIGPIPE; }
}  // namespace

WritingSignalsHeld::WritingSignalsHeld() {
    const sigset_t held = writingHandlers();
    sigprocmask(SIG_BLOCK, &held, &old_);
}

WritingSignalsHeld::~WritingSignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

void TerminalSignalPath::install(int ttyFd, int screenFd, const termios& saved) {
    if (makePipe(wakeRead_, wakeWrite_, true)) gWakeWrite = wakeWrite_.get();
    gTtyFd = ttyFd;
    gScreenFd = screenFd;
    gSaved = saved;
    gFinishLength = 0;
    gAnswersDue = timespec{};
    gChildGroup = 0;
    gResized = 0;
    gContinued = 0;
    gStopped = 0;
    noteChildrenNotStarted();
    gActive = 1;

    struct sigaction action {};
    action.sa_mask = writingHandlers();
    // SIGTTOU held: the handlers may run in the background.
    for (int sig : {SIGCONT, SIGWINCH, SIGTTOU}) sigaddset(&action.sa_mask, sig);
    action.sa_flags = SA_RESTART;
    // One call per signal sets ours and tells what was there. They are held
    // meanwhile: one that was ignored and arrives before it is ignored again
    // is then thrown away, as an ignored one would be.
    const std::vector<int> signals = handledSignals();
    sigset_t all;
    sigemptyset(&all);
    for (int sig : signals) sigaddset(&all, sig);
    sigset_t old;
    sigprocmask(SIG_BLOCK, &all, &old);
    for (int sig : signals) {
        action.sa_handler = handlerFor(sig);
        replaced_[sig] = sigaction(sig, &action, &previous_[sig]) == 0;
        if (replaced_[sig] && keepsIgnored(sig) && previous_[sig].sa_handler == SIG_IGN) {
            sigaction(sig, &previous_[sig], nullptr);
            replaced_[sig] = false;
        }
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    installed_ = true;
}

void TerminalSignalPath::remove() {
    if (!installed_) return;
    {
        const WritingSignalsHeld held;
        gActive = 0;
        for (int sig = 1; sig < NSIG; ++sig) {
            if (replaced_[sig]) sigaction(sig, &previous_[sig], nullptr);
            replaced_[sig] = false;
        }
    }
    installed_ = false;
    gTtyFd = -1;
    gScreenFd = -1;
    gChildGroup = 0;
    gWakeWrite = -1;
    wakeRead_.reset();
    wakeWrite_.reset();
}

void TerminalSignalPath::setFinishBytes(std::string_view bytes) {
    const std::size_t length = std::min(bytes.size(), sizeof gFinish);
    std::copy_n(bytes.data(), length, gFinish);
    gFinishLength = static_cast<sig_atomic_t>(length);
}

void TerminalSignalPath::setAnswersDue(std::chrono::milliseconds fromNow) {
    if (fromNow <= std::chrono::milliseconds::zero()) {
        gAnswersDue = timespec{};
        return;
    }
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(fromNow);
    const auto nanoseconds = std::chrono::nanoseconds(fromNow - seconds).count() + due.tv_nsec;
    constexpr long kPerSecond = 1000000000;
    due.tv_sec += static_cast<time_t>(seconds.count() + nanoseconds / kPerSecond);
    due.tv_nsec = static_cast<long>(nanoseconds % kPerSecond);
    gAnswersDue = due;
}

void TerminalSignalPath::markRestored() { gActive = 0; }

void TerminalSignalPath::setChildProcessGroup(pid_t group) { gChildGroup = group; }

int TerminalSignalPath::eventDescriptor() const { return wakeRead_.get(); }

void TerminalSignalPath::drainEvents() {
    if (!wakeRead_.valid()) return;
    char buffer[64];
    while (read(wakeRead_.get(), buffer, sizeof buffer) > 0) {
    }
}

bool TerminalSignalPath::takeContinued() {
    if (!gContinued) return false;
    gContinued = 0;
    gResized = 0;
    return true;
}

bool TerminalSignalPath::takeStopped() {
    if (!gStopped) return false;
    gStopped = 0;
    return true;
}

bool TerminalSignalPath::takeResized() {
    if (!gResized) return false;
    gResized = 0;
    return true;
}

[[noreturn]] void endOnHangup() { onFatalSignal(SIGHUP); }

}  // namespace vorsk
