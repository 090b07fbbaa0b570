#include "interpreter/program_wait.h"

#include <cerrno>
#include <chrono>
#include <optional>

#include <signal.h>
#include <sys/wait.h>

#include "base/stop_rule.h"

namespace vorsk::cmd {

int waitForProgram(pid_t child) {
    std::optional<std::chrono::steady_clock::time_point> continuedAt;
    int raw = 0;
    for (;;) {
        if (::waitpid(child, &raw, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (!WIFSTOPPED(raw)) break;
        // Only a stop that still holds is reported: one that a job-control
        // shell has already ended by continuing us both never gets here.
        const auto now = std::chrono::steady_clock::now();
        if (answerToStop(continuedAt, now) == StopAnswer::End) {
            ::kill(child, SIGKILL);
        } else {
            ::kill(child, SIGCONT);
            continuedAt = now;
        }
    }
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1;
}

}  // namespace vorsk::cmd
