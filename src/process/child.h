#pragma once
// A started child process, owned: it is waited for exactly once, and one
// that is still running when its owner goes is ended and reaped, so that no
// path out of a caller (an error, an exception) leaves a zombie or a
// program running unwatched.
#include <sys/types.h>

namespace vorsk {

// A wait status as a shell reports it: the exit status, 128 + the signal
// when a signal ended the process, 1 for anything else.
int exitStatusOf(int waitStatus);

enum class ChildState { Running, Stopped, Continued, Ended };

struct ChildEvent {
    ChildState state = ChildState::Running;
    int status = 0;  // for Ended: exitStatusOf; 1 when the child was lost
};

class Child {
public:
    Child() = default;
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }

    // What happened to the child, as waitpid's `options` ask (WNOHANG,
    // WUNTRACED, WCONTINUED); an interrupted wait is taken up again. Once
    // it has Ended, the child is reaped and this object holds none.
    ChildEvent wait(int options = 0);

    // Sends `signal` to the child alone (false once it has ended).
    bool signal(int signal) const;

    // SIGKILL to the child, then waits for its end.
    void end();

private:
    pid_t pid_ = 0;
};

}  // namespace vorsk
