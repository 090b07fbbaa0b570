#include "interpreter/program_wait.h"

#include <chrono>
#include <optional>

#include <signal.h>
#include <sys/wait.h>

#include "base/stop_rule.h"

namespace vorsk::cmd {

int waitForProgram(Child& child) {
    std::optional<std::chrono::steady_clock::time_point> continuedAt;
    for (;;) {
        ChildEvent event = child.wait(WUNTRACED | WCONTINUED);
        if (event.state != ChildState::Stopped) {
            if (event.state == ChildState::Ended) return event.status;
            continue;
        }
        // Ctrl+Z in a job-control shell stops us with the program; by the
        // time we run again the shell's fg has continued both, and that stop
        // is over. Only a stop that still holds is dealt with.
        event = child.wait(WCONTINUED | WNOHANG);
        if (event.state == ChildState::Ended) return event.status;
        if (event.state == ChildState::Continued) continue;
        const auto when = std::chrono::steady_clock::now();
        if (answerToStop(continuedAt, when) == StopAnswer::End) {
            child.signal(SIGKILL);
        } else {
            child.signal(SIGCONT);
            continuedAt = when;
        }
    }
}

}  // namespace vorsk::cmd
