#include "process/child_start.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "system/linux/linux_calls.h"

namespace vorsk {
namespace {

constexpr int kStartFailedStatus = 127;

// Enough for the child's few calls before its program starts (the
// sanitizers' builds need more than the plain one).
constexpr std::size_t kChildStackBytes = std::size_t{64} * 1024;

// What the child side needs. It shares our memory: when its start fails it
// writes `failure`, which we read once it has ended, as we are held until
// then.
struct ChildStart {
    const ChildDescription* child = nullptr;
    pid_t parent = 0;
    sigset_t parentMask{};
    std::optional<StartFailure> failure;
};

// Only async-signal-safe calls from here on, and nothing of ours changed
// but the record.
[[noreturn]] void fail(ChildStart& start, StartStep step) {
    start.failure = StartFailure{step, errno};
    _exit(kStartFailedStatus);
}

// A handler of ours must not run in the child, where it would change our
// memory. The program's start would set caught signals back to their
// default anyway, so it sees no difference.
void resetSignals(const sigset_t& defaults) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        const bool reset = sigismember(&defaults, signal) == 1 ||
                           (sigaction(signal, nullptr, &current) == 0 &&
                            current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
        if (reset) sigaction(signal, &standard, nullptr);
    }
}

// dup2 clears close-on-exec on the copy; a descriptor already in place
// has it cleared by hand.
bool placeStreams(const ChildDescription& child) {
    for (int target = 0; target < 3; ++target) {
        const int from = child.streams[static_cast<std::size_t>(target)];
        if (from < 0) continue;
        if (from == target ? fcntl(target, F_SETFD, 0) != 0 : dup2(from, target) != target)
            return false;
    }
    return true;
}

int runChild(void* record) {
    auto& start = *static_cast<ChildStart*>(record);
    const ChildDescription& child = *start.child;
    resetSignals(child.defaultSignals);
    if (child.signalAtOurEnd != 0) signalAtParentsEnd(child.signalAtOurEnd, start.parent);
    if (child.controllingTerminal >= 0 &&
        (setsid() < 0 || ioctl(child.controllingTerminal, TIOCSCTTY, 0) != 0))
        fail(start, StartStep::Session);
    if (child.directory >= 0 && fchdir(child.directory) != 0) fail(start, StartStep::Directory);
    if (!placeStreams(child)) fail(start, StartStep::Streams);
    if (child.closeOthers) closeOnStartFrom(3);
    if (child.keptOpen >= 0 && fcntl(child.keptOpen, F_SETFD, 0) != 0)
        fail(start, StartStep::Streams);
    sigprocmask(SIG_SETMASK, child.mask ? &*child.mask : &start.parentMask, nullptr);
    startProgram(*child.program, child.environment);
    fail(start, StartStep::Execute);
}

}  // namespace

std::variant<Child, StartFailure> startChild(const ChildDescription& child) {
    ChildStart start;
    start.child = &child;
    start.parent = getpid();
    // The child's stack: left as it is, the child writes what it uses.
    std::array<unsigned char, kChildStackBytes> stack;  // NOLINT(*-member-init)
    // No handler of ours may run in the child before it has reset them.
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &start.parentMask);
    const pid_t pid = startInOurMemory(runChild, &start, stack.data(), stack.size());
    const int startError = errno;
    sigprocmask(SIG_SETMASK, &start.parentMask, nullptr);
    if (pid < 0) return StartFailure{StartStep::Create, startError};
    Child started(pid);
    if (start.failure) return *start.failure;  // `started` reaps it
    return started;
}

}  // namespace vorsk
