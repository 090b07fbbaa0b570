#include "interpreter/program_wait.h"

#include <cerrno>
#include <chrono>
#include <optional>

#include <signal.h>
#include <sys/wait.h>

#include "base/stop_rule.h"

namespace vorsk::cmd {
namespace {

// waitpid() that goes on after a signal; false when the child cannot be
// waited for.
bool waitOnce(pid_t child, int& raw, int options, pid_t& result) {
    while ((result = ::waitpid(child, &raw, options)) < 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace

int waitForProgram(pid_t child) {
    std::optional<std::chrono::steady_clock::time_point> continuedAt;
    int raw = 0;
    pid_t result = 0;
    for (;;) {
        if (!waitOnce(child, raw, WUNTRACED | WCONTINUED, result)) return 1;
        if (WIFCONTINUED(raw)) continue;
        if (!WIFSTOPPED(raw)) break;
        // Ctrl+Z in a job-control shell stops us with the program; by the
        // time we run again the shell's fg has continued both, and that stop
        // is over. Only a stop that still holds is dealt with.
        int now = 0;
        if (!waitOnce(child, now, WCONTINUED | WNOHANG, result)) return 1;
        if (result == child) {
            raw = now;
            if (WIFCONTINUED(raw)) continue;
            break;  // it ended meanwhile
        }
        const auto when = std::chrono::steady_clock::now();
        if (answerToStop(continuedAt, when) == StopAnswer::End) {
            ::kill(child, SIGKILL);
        } else {
            ::kill(child, SIGCONT);
            continuedAt = when;
        }
    }
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1;
}

}  // namespace vorsk::cmd
