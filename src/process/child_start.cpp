#include "process/child_start.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "system/linux/linux_calls.h"

namespace vorsk {
namespace {

constexpr int kStartFailedStatus = 127;

// Only async-signal-safe calls from here on: the child of fork().
[[noreturn]] void fail(int report, StartStep step) {
    const StartFailure failure{step, errno};
    [[maybe_unused]] const ssize_t written = write(report, &failure, sizeof failure);
    _exit(kStartFailedStatus);
}

void resetSignals(const sigset_t& defaults) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&defaults, signal) == 1) sigaction(signal, &standard, nullptr);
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

[[noreturn]] void runChild(const ChildDescription& child, const sigset_t& parentMask, int report) {
    resetSignals(child.defaultSignals);
    if (child.controllingTerminal >= 0 &&
        (setsid() < 0 || ioctl(child.controllingTerminal, TIOCSCTTY, 0) != 0))
        fail(report, StartStep::Session);
    if (child.directory >= 0 && fchdir(child.directory) != 0) fail(report, StartStep::Directory);
    if (!placeStreams(child)) fail(report, StartStep::Streams);
    if (child.closeOthers) closeOnStartFrom(3);
    sigprocmask(SIG_SETMASK, child.mask ? &*child.mask : &parentMask, nullptr);
    startProgram(*child.program, child.environment);
    fail(report, StartStep::Execute);
}

// The child's report, or nothing once the start closed the pipe.
std::optional<StartFailure> readReport(int descriptor) {
    StartFailure failure;
    auto* bytes = reinterpret_cast<char*>(&failure);
    std::size_t received = 0;
    while (received < sizeof failure) {
        const ssize_t n = read(descriptor, bytes + received, sizeof failure - received);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        received += static_cast<std::size_t>(n);
    }
    if (received != sizeof failure) return std::nullopt;
    return failure;
}

}  // namespace

std::variant<Child, StartFailure> startChild(const ChildDescription& child) {
    UniqueDescriptor reportRead;
    UniqueDescriptor reportWrite;
    if (!makePipe(reportRead, reportWrite)) return StartFailure{StartStep::Fork, errno};
    // No handler of ours may run in the child before it has reset them.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = fork();
    const int forkError = errno;
    if (pid == 0) runChild(child, previous, reportWrite.get());
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) return StartFailure{StartStep::Fork, forkError};
    Child started(pid);
    reportWrite.reset();
    if (const auto failure = readReport(reportRead.get())) return *failure;  // `started` reaps it
    return started;
}

}  // namespace vorsk
