#include "platform/posix/posix_command_executor.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/screen_handover.h"
#include "base/stop_rule.h"
#include "core/child_output.h"
#include "core/console.h"
#include "platform/posix/program_start/program_start.h"
#include "platform/posix/session_processes.h"

extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace vorsk {

namespace {
constexpr unsigned short kPtyRows = kRows, kPtyColumns = kColumns;
constexpr std::size_t kChunk = 4096;
// Without a descriptor that tells of the program's end or stop, they are
// looked for this often.
constexpr int kChildCheckMilliseconds = 50;
// Once the program has ended, what is still on its way is taken for at most
// this long and this much in all: a program it left behind that keeps
// writing must not hold us.
constexpr std::chrono::milliseconds kDrainTime{250};
constexpr std::size_t kDrainBytes = std::size_t{256} * 1024;
// How often the command's session is looked over for a stopped process
// that is not our own child, and so tells us of nothing. Well under the
// second in which a stop again ends the command; a look costs a read of
// every process's /proc entry.
constexpr std::chrono::milliseconds kSessionCheckTime{500};
constexpr int kChildStartFailed = 127;
constexpr int kFallbackDescriptorLimit = 65536;
// A terminal's input queue holds a few KiB; more than this is not typing.
constexpr std::size_t kMaxUnreadKeys = std::size_t{64} * 1024;

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

StartResult startResultFor(int error) {
    return (error == ENOMEM || error == EAGAIN) ? StartResult::OutOfMemory : StartResult::Failed;
}

struct Pty {
    Descriptor master;
    Descriptor slave;
    std::string slaveName;  // to read back what the program left unread
};

// Line editing on the pty follows the operator's terminal: its erase key
// and whether it sends UTF-8. The rest of the pty's modes stay the usual
// cooked ones, whatever raw mode ours is in.
void matchOperatorTerminal(int slave, int keys) {
    termios operatorModes{};
    termios modes{};
    if (keys < 0 || tcgetattr(keys, &operatorModes) != 0 || tcgetattr(slave, &modes) != 0) return;
    modes.c_cc[VERASE] = operatorModes.c_cc[VERASE];
    modes.c_iflag &= ~static_cast<tcflag_t>(IUTF8);
    modes.c_iflag |= operatorModes.c_iflag & IUTF8;
    tcsetattr(slave, TCSANOW, &modes);
}

// Returns 0 or the errno of the step that failed.
int openPty(Pty& pty) {
    pty.master.reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!pty.master.valid() || grantpt(pty.master.get()) != 0 || unlockpt(pty.master.get()) != 0)
        return errno;
    std::array<char, PATH_MAX> name{};
    if (ptsname_r(pty.master.get(), name.data(), name.size()) != 0) return errno;
    pty.slaveName = name.data();
    pty.slave.reset(open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!pty.slave.valid()) return errno;
    const winsize size{kPtyRows, kPtyColumns, 0, 0};
    if (ioctl(pty.slave.get(), TIOCSWINSZ, &size) != 0) return errno;
    const int flags = fcntl(pty.master.get(), F_GETFL);
    if (flags < 0 || fcntl(pty.master.get(), F_SETFL, flags | O_NONBLOCK) != 0) return errno;
    return 0;
}

// Everything the child needs, prepared before the fork so that the child
// only makes system calls.
struct ChildPlan {
    const ProgramStart& start;
    char* const* environment;
    int slave;
    bool terminalInput;
    int reportDescriptor;
    int descriptorLimit;
};

[[noreturn]] void failChild(const ChildPlan& plan) {
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(plan.reportDescriptor, &error, sizeof error);
    _exit(kChildStartFailed);
}

void giveDescriptor(const ChildPlan& plan, int target) {
    if (dup2(plan.slave, target) < 0 || fcntl(target, F_SETFD, 0) < 0) failChild(plan);
}

// No descriptor of ours may reach the program: all above the standard three
// close when it starts.
void closeOursOnStart(const ChildPlan& plan) {
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    for (int fd = 3; fd < plan.descriptorLimit; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Signal dispositions and the mask are ours, not the program's.
void resetSignals() {
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the child, between fork and exec: its own session with the pty as its
// controlling terminal, so that the break key there reaches only it.
[[noreturn]] void runChild(const ChildPlan& plan) {
    resetSignals();
    if (setsid() < 0 || ioctl(plan.slave, TIOCSCTTY, 0) != 0) failChild(plan);
    if (plan.terminalInput) giveDescriptor(plan, STDIN_FILENO);
    giveDescriptor(plan, STDOUT_FILENO);
    giveDescriptor(plan, STDERR_FILENO);
    closeOursOnStart(plan);
    startProgram(plan.start, plan.environment);
    failChild(plan);
}

// The screen as a DOS program finds it: with a wrap pending, the cursor
// is already at the start of the next row.
TextScreen screenToHand(const Screen& screen) {
    TextScreen handed;
    for (std::size_t i = 0; i < kCells; ++i)
        handed.cells[i] = {screen.cells()[i].code, screen.cells()[i].attribute};
    handed.row = screen.row() - 1;
    handed.column = screen.column() - 1;
    if (handed.column >= kColumns) {
        handed.column = 0;
        handed.row = std::min(handed.row + 1, kRows - 1);
    }
    return handed;
}

// Our environment, with the screen handed to the command in place of any
// inherited one.
std::vector<std::string> childEnvironment(const Screen& screen) {
    const std::string prefix = std::string(kHandedScreenVariable) + "=";
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!std::string_view(*entry).starts_with(prefix)) entries.emplace_back(*entry);
    }
    entries.push_back(prefix + encodeHandedScreen(screenToHand(screen)));
    return entries;
}

int descriptorLimit() {
    const long limit = sysconf(_SC_OPEN_MAX);
    if (limit <= 0 || limit > kFallbackDescriptorLimit) return kFallbackDescriptorLimit;
    return static_cast<int>(limit);
}

// The errno that the child sent, or 0 once exec closed the pipe.
int readStartReport(int descriptor) {
    int error = 0;
    std::size_t received = 0;
    auto* bytes = reinterpret_cast<char*>(&error);
    while (received < sizeof error) {
        const ssize_t n = read(descriptor, bytes + received, sizeof error - received);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        received += static_cast<std::size_t>(n);
    }
    return received == sizeof error ? error : 0;
}

void reap(pid_t pid) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

enum class ChildState { Running, Stopped, Ended };

ChildState childState(pid_t pid) {
    int status = 0;
    const pid_t result = waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (result == pid) return WIFSTOPPED(status) ? ChildState::Stopped : ChildState::Ended;
    return result < 0 && errno == ECHILD ? ChildState::Ended : ChildState::Running;
}

// While a program runs, SIGCHLD is taken from a descriptor, so that its end
// and its stops wake the wait. It must not be ignored meanwhile: stops
// would go unreported and the program would be reaped behind our back.
class ChildSignals {
public:
    ChildSignals() {
        const sigset_t child = onlyChildSignal();
        sigprocmask(SIG_BLOCK, &child, &previousMask_);
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        sigemptyset(&defaults.sa_mask);
        sigaction(SIGCHLD, nullptr, &previousAction_);
        if (previousAction_.sa_handler == SIG_IGN) sigaction(SIGCHLD, &defaults, nullptr);
        descriptor_.reset(signalfd(-1, &child, SFD_NONBLOCK | SFD_CLOEXEC));
    }
    ~ChildSignals() {
        descriptor_.reset();
        sigaction(SIGCHLD, &previousAction_, nullptr);
        sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
    }
    ChildSignals(const ChildSignals&) = delete;
    ChildSignals& operator=(const ChildSignals&) = delete;

    // -1 when none could be opened.
    int descriptor() const { return descriptor_.get(); }

    void drain() const {
        signalfd_siginfo info{};
        while (read(descriptor_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
    }

private:
    static sigset_t onlyChildSignal() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGCHLD);
        return set;
    }

    sigset_t previousMask_{};
    struct sigaction previousAction_ {};
    Descriptor descriptor_;
};

using SteadyTime = std::chrono::steady_clock::time_point;

// One running program: its output drawn on the console, keys passed on.
struct Session {
    Console& console;
    ChildOutput output;
    pid_t pid;
    int master;
    int keys;  // -1 once nothing more is passed on
    const ChildSignals& childSignals;
    const TerminalEvents& events;
    bool running = true;
    bool masterOpen = true;
    std::string pendingKeys{};
    std::optional<SteadyTime> continuedAt{};  // when a stopped program was last continued
    bool sessionReadable = true;              // false once /proc could not be read
    SteadyTime nextSessionCheck{};
    SteadyTime drainEnd{};    // set when the program ends
    std::size_t drained = 0;  // bytes taken since it ended
};

void showOutput(Session& session) {
    std::array<char, kChunk> buffer{};
    const ssize_t n = read(session.master, buffer.data(), buffer.size());
    if (n > 0) {
        if (!session.running) {
            session.drained += static_cast<std::size_t>(n);
            if (session.drained >= kDrainBytes) session.masterOpen = false;
        }
        Screen& screen = session.console.screenForUpdate();
        const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
        const int bells = session.output.apply(bytes, screen);
        for (int i = 0; i < bells; ++i) session.console.bell();
        session.console.present();
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        session.masterOpen = false;  // EIO: every holder of the pty has closed it
    }
}

void takeKeys(Session& session) {
    std::array<char, kChunk> buffer{};
    const ssize_t n = read(session.keys, buffer.data(), buffer.size());
    if (n > 0)
        session.pendingKeys.append(buffer.data(), static_cast<std::size_t>(n));
    else if (n == 0 || (errno != EAGAIN && errno != EINTR))
        session.keys = -1;
}

void passKeys(Session& session) {
    const ssize_t n = write(session.master, session.pendingKeys.data(), session.pendingKeys.size());
    if (n > 0)
        session.pendingKeys.erase(0, static_cast<std::size_t>(n));
    else if (n < 0 && errno != EAGAIN && errno != EINTR)
        session.pendingKeys.clear();
}

// The process groups of the command's session that hold a stopped process,
// and all of its groups; the command's own group is always among them.
struct SessionGroups {
    std::vector<pid_t> stopped;
    std::vector<pid_t> all;
};

void addGroup(std::vector<pid_t>& groups, pid_t group) {
    if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
}

SessionGroups lookOverSession(Session& session, bool childStopped) {
    SessionGroups groups;
    addGroup(groups.all, session.pid);
    if (childStopped) addGroup(groups.stopped, session.pid);
    if (!session.sessionReadable) return groups;
    const auto processes = sessionProcesses(session.pid);
    if (!processes) {
        session.sessionReadable = false;
        return groups;
    }
    for (const ProcessStatus& process : *processes) {
        addGroup(groups.all, process.group);
        if (process.state == 'T') addGroup(groups.stopped, process.group);
    }
    return groups;
}

// Stopped processes are continued, as nobody here could continue them
// later; when one stops again at once, the whole command is ended.
void dealWithStops(Session& session, const SessionGroups& groups) {
    if (groups.stopped.empty()) return;
    const SteadyTime now = std::chrono::steady_clock::now();
    if (answerToStop(session.continuedAt, now) == StopAnswer::End) {
        for (const pid_t group : groups.all) kill(-group, SIGKILL);
        return;
    }
    for (const pid_t group : groups.stopped) kill(-group, SIGCONT);
    session.continuedAt = now;
}

void noteEnd(Session& session) {
    session.running = false;
    session.drainEnd = std::chrono::steady_clock::now() + kDrainTime;
}

// Our child tells of its own stops; the rest of its session is looked
// over every so often, and at once when the child has stopped, so that one
// stop is dealt with once.
void checkChild(Session& session) {
    const ChildState state = childState(session.pid);
    if (state == ChildState::Ended) {
        noteEnd(session);
        return;
    }
    const SteadyTime now = std::chrono::steady_clock::now();
    const bool childStopped = state == ChildState::Stopped;
    if (!childStopped && now < session.nextSessionCheck) return;
    session.nextSessionCheck = now + kSessionCheckTime;
    dealWithStops(session, lookOverSession(session, childStopped));
}

int millisecondsUntil(SteadyTime when) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

// How long one wait may last: until the next look over the session (or,
// without /proc, for ever while a descriptor tells of the program's end),
// until the end of the drain once it has ended.
int waitMilliseconds(const Session& session) {
    if (!session.running) return millisecondsUntil(session.drainEnd);
    if (session.sessionReadable) return millisecondsUntil(session.nextSessionCheck);
    return session.childSignals.descriptor() >= 0 ? -1 : kChildCheckMilliseconds;
}

// One wait for output, keys or the program's end. Returns false once the
// program has ended and its output has been taken.
bool pump(Session& session) {
    std::array<pollfd, 4> fds{};
    nfds_t count = 0;
    const auto watch = [&](int fd, short events) {
        fds[count] = pollfd{fd, events, 0};
        return static_cast<int>(count++);
    };
    const short masterEvents =
        static_cast<short>(POLLIN | (session.pendingKeys.empty() ? 0 : POLLOUT));
    const int master = session.masterOpen ? watch(session.master, masterEvents) : -1;
    const bool wantKeys = session.running && session.keys >= 0 && session.pendingKeys.empty();
    const int keys = wantKeys ? watch(session.keys, POLLIN) : -1;
    const int childSignals = session.childSignals.descriptor();
    const int child = session.running && childSignals >= 0 ? watch(childSignals, POLLIN) : -1;
    const bool wantEvents = session.events.descriptor >= 0 && session.events.handle;
    const int events = wantEvents ? watch(session.events.descriptor, POLLIN) : -1;

    const int ready = poll(fds.data(), count, waitMilliseconds(session));
    if (ready < 0 && errno != EINTR) {
        // Nothing can be watched any more: only the end can still be awaited,
        // and a stopped program would never come to it.
        kill(-session.pid, SIGCONT);
        reap(session.pid);
        session.running = false;
        session.masterOpen = false;
        return false;
    }
    if (ready > 0) {
        constexpr short kReadable = POLLIN | POLLHUP | POLLERR;
        if (master >= 0 && (fds[master].revents & kReadable)) showOutput(session);
        if (master >= 0 && (fds[master].revents & POLLOUT) && session.masterOpen) passKeys(session);
        if (keys >= 0 && (fds[keys].revents & kReadable)) takeKeys(session);
        if (events >= 0 && (fds[events].revents & POLLIN)) session.events.handle();
        if (child >= 0 && (fds[child].revents & POLLIN)) session.childSignals.drain();
    }
    if (session.running) checkChild(session);
    // Past the drain the pty is closed: whatever is written to it later
    // fails there and reaches nobody.
    if (!session.running && std::chrono::steady_clock::now() >= session.drainEnd)
        session.masterOpen = false;
    return session.running || session.masterOpen;
}

bool isTerminal(int fd) { return fd >= 0 && isatty(fd) == 1; }

// The keys passed on that the program never read still wait in its
// terminal's input queue, which outlives the program while we hold the
// master side. Opened again and switched out of line mode, the slave side
// gives them back in order. Where the line discipline made Enter a line
// feed, it becomes Enter again.
std::string unreadKeys(const std::string& slaveName) {
    const Descriptor slave(open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    termios modes{};
    if (!slave.valid() || tcgetattr(slave.get(), &modes) != 0) return {};
    const bool enterBecameLineFeed = (modes.c_iflag & ICRNL) && !(modes.c_iflag & IGNCR);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    if (tcsetattr(slave.get(), TCSANOW, &modes) != 0) return {};
    std::string keys;
    std::array<char, kChunk> buffer{};
    for (;;) {
        const ssize_t n = read(slave.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || keys.size() >= kMaxUnreadKeys) break;
        keys.append(buffer.data(), static_cast<std::size_t>(n));
    }
    if (enterBecameLineFeed) std::ranges::replace(keys, '\n', '\r');
    return keys;
}
}  // namespace

PosixCommandExecutor::PosixCommandExecutor(int inputDescriptor,
                                           std::function<void(pid_t)> noteChildGroup,
                                           TerminalEvents events,
                                           std::function<void(std::string_view)> returnUnreadKeys)
    : inputDescriptor_(inputDescriptor),
      noteChildGroup_(std::move(noteChildGroup)),
      events_(std::move(events)),
      returnUnreadKeys_(std::move(returnUnreadKeys)) {}

StartResult PosixCommandExecutor::execute(const std::string& path,
                                          const std::vector<std::string>& args, Console& console) {
    const bool terminalInput = isTerminal(inputDescriptor_);
    Pty pty;
    if (const int error = openPty(pty); error != 0) return startResultFor(error);
    if (terminalInput) matchOperatorTerminal(pty.slave.get(), inputDescriptor_);
    int reportPipe[2];
    if (pipe2(reportPipe, O_CLOEXEC) != 0) return startResultFor(errno);
    Descriptor reportRead(reportPipe[0]);
    Descriptor reportWrite(reportPipe[1]);

    // Exactly the file that passed the checks is started, whatever its name
    // leads to by then.
    const char* searchPath = getenv("PATH");
    const TrustCheck program =
        openTrustedCommand(path, searchPath ? searchPath : "", currentOperator());
    if (!program.program) return StartResult::Failed;
    const ProgramStart start = planStart(*program.program, args);
    std::vector<std::string> entries = childEnvironment(console.screen());
    std::vector<char*> environment;
    environment.reserve(entries.size() + 1);
    for (std::string& entry : entries) environment.push_back(entry.data());
    environment.push_back(nullptr);
    const ChildPlan plan{start,         environment.data(), pty.slave.get(),
                         terminalInput, reportWrite.get(),  descriptorLimit()};

    const ChildSignals childSignals;
    // No signal handler of ours may run in the child before it has reset
    // them all.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = fork();
    const int forkError = errno;
    if (pid == 0) runChild(plan);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) return startResultFor(forkError);

    pty.slave.reset();
    reportWrite.reset();
    if (const int error = readStartReport(reportRead.get()); error != 0) {
        reap(pid);
        return startResultFor(error);
    }

    if (noteChildGroup_) noteChildGroup_(pid);  // the child leads its own session and group
    Session session{.console = console,
                    .output = ChildOutput(console.attribute().cellByte()),
                    .pid = pid,
                    .master = pty.master.get(),
                    .keys = terminalInput ? inputDescriptor_ : -1,
                    .childSignals = childSignals,
                    .events = events_};
    while (pump(session)) {
    }
    if (noteChildGroup_) noteChildGroup_(0);
    if (terminalInput && returnUnreadKeys_) {
        // Keys read from the operator but not yet passed on came after those.
        const std::string unread = unreadKeys(pty.slaveName) + session.pendingKeys;
        if (!unread.empty()) returnUnreadKeys_(unread);
    }
    return StartResult::Started;
}

}  // namespace vorsk
