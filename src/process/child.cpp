/*
 * Holds one process id and sees that it is reaped once: a `pid_` above 0 means a child is still to
 * be waited for, and wait() sets it to 0 when the child has ended or is lost. A move leaves 0
 * behind, so the source's destructor does nothing.
 */
#include "process/child.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <utility>

namespace vorsk {

int exitStatusOf(int waitStatus) {
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 1;
}

Child::Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, 0)) {}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        // The child held so far must go first, as overwriting its id would leave it running and
        // never reaped.
        end();
        pid_ = std::exchange(other.pid_, 0);
    }
    return *this;
}

Child::~Child() { end(); }

ChildEvent Child::wait(int options) {
    if (pid_ <= 0) return {ChildState::Ended, 1};
    int raw = 0;
    pid_t result = 0;
    while ((result = waitpid(pid_, &raw, options)) < 0 && errno == EINTR) {
    }
    if (result == 0) return {ChildState::Running, 0};
    if (result < 0) {
        pid_ = 0;  // not ours to wait for any more
        return {ChildState::Ended, 1};
    }
    if (WIFSTOPPED(raw)) return {ChildState::Stopped, 0};
    if (WIFCONTINUED(raw)) return {ChildState::Continued, 0};
    // Once reaped, the number may be given to another process, which a later signal() or end()
    // must not hit.
    pid_ = 0;
    return {ChildState::Ended, exitStatusOf(raw)};
}

bool Child::signal(int signal) const { return pid_ > 0 && kill(pid_, signal) == 0; }

void Child::end() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    wait();
}

}  // namespace vorsk
