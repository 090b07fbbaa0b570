#include "interpreter/program_wait.h"

#include <chrono>
#include <optional>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/stop_rule.h"
#include "system/linux/linux_calls.h"
#include "system/signal_set.h"

namespace vorsk::cmd {
namespace {

using SteadyClock = std::chrono::steady_clock;

// How long a program asked to end, as we were, has before it is killed.
constexpr std::chrono::milliseconds kEndGrace{1000};
constexpr time_t kLongestWait = 1;

// Asked to end ourselves: the program is asked too, as nobody could wait
// for it once we are gone, and killed when it does not end within the
// grace; then we end by the same signal.
[[noreturn]] void endWithProgram(Child& child, int signal, const sigset_t& mask) {
    child.signal(signal);
    child.signal(SIGCONT);
    const auto giveUp = SteadyClock::now() + kEndGrace;
    const sigset_t ends = signalSet({SIGCHLD});
    while (child.wait(WNOHANG).state != ChildState::Ended) {
        if (SteadyClock::now() >= giveUp) {
            child.signal(SIGKILL);
            child.wait();
            break;
        }
        waitForSignal(ends, kLongestWait);
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(signal, &standard, nullptr);
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
    ::raise(signal);  // NOLINT(cert-err33-c): should it fail, _exit ends us all the same
    ::_exit(128 + signal);
}

// A stop still in force: continued, or, when it came again this soon,
// the program killed.
void answerStop(Child& child, std::optional<SteadyClock::time_point>& continuedAt) {
    const auto when = SteadyClock::now();
    if (answerToStop(continuedAt, when) == StopAnswer::End) {
        child.signal(SIGKILL);
    } else {
        child.signal(SIGCONT);
        continuedAt = when;
    }
}

}  // namespace

int waitForProgram(Child& child) {
    // Taken as events rather than by handlers, and only once the program
    // has started with the mask we had.
    const sigset_t signals = signalSet({SIGCHLD, SIGTERM, SIGHUP});
    sigset_t mask;
    ::sigprocmask(SIG_BLOCK, &signals, &mask);
    std::optional<SteadyClock::time_point> continuedAt;
    ChildEvent event;
    while ((event = child.wait(WUNTRACED | WCONTINUED | WNOHANG)).state != ChildState::Ended) {
        if (event.state == ChildState::Stopped) {
            // Ctrl+Z in a job-control shell stops us with the program; by
            // the time we run again the shell's fg has continued both, and
            // that stop is over. Only a stop that still holds is dealt with.
            event = child.wait(WCONTINUED | WNOHANG);
            if (event.state == ChildState::Ended) break;
            if (event.state != ChildState::Continued) answerStop(child, continuedAt);
            continue;
        }
        const int signal = waitForSignal(signals);
        if (signal == SIGTERM || signal == SIGHUP) endWithProgram(child, signal, mask);
    }
    discardPendingSignals(signalSet({SIGCHLD}));
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
    return event.status;
}

}  // namespace vorsk::cmd
