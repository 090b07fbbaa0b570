#pragma once
// A shell's Ctrl+Z and fg on a program and the vorskcmd that waits for it,
// played in the one order that leaves vorskcmd holding a stop that is
// already over: vorskcmd has taken in its program's stop and is held (by
// a tracer, where Ctrl+Z would stop it) while the program is continued;
// then it goes on. Each step waits for the state it needs, read from /proc
// or from the tracer's stops, so the order never depends on timing.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorsk::cmd::testing {

// The state letter of /proc/<pid>/stat, '?' once the process is gone.
inline char processState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// Whether the process sleeps waiting to hear of a child: in a wait for one
// that blocks (wait4 without WNOHANG), or for the signal that tells of one
// (sigwaitinfo), as /proc/<pid>/syscall shows it: number, then arguments.
inline bool blockedWaitingForAChild(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string child, status, options;
    if (!(in >> number >> child >> status >> options)) return false;
    if (number == SYS_rt_sigtimedwait) return true;
    return number == SYS_wait4 && (std::stoul(options, nullptr, 16) & WNOHANG) == 0;
}

template <class Condition>
bool waitUntil(Condition condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline ::testing::AssertionResult failed(const char* what) {
    return ::testing::AssertionFailure() << what << " (" << std::strerror(errno) << ")";
}

// Lets the traced process run until a system call returns `result`,
// passing on the signals it gets meanwhile.
inline ::testing::AssertionResult runUntilACallReturns(pid_t traced, long result) {
    int pass = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, traced, nullptr, pass) != 0) return failed("PTRACE_SYSCALL");
        pass = 0;
        int status = 0;
        if (waitpid(traced, &status, __WALL) != traced || !WIFSTOPPED(status))
            return ::testing::AssertionFailure() << "vorskcmd ended under the tracer";
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info{};
            if (ptrace(PTRACE_GET_SYSCALL_INFO, traced, sizeof info, &info) <= 0)
                return failed("PTRACE_GET_SYSCALL_INFO");
            if (info.op == PTRACE_SYSCALL_INFO_EXIT && info.exit.rval == result)
                return ::testing::AssertionSuccess();
        } else if (status >> 16 == 0) {
            pass = WSTOPSIG(status);  // a signal on its way to it
        }
    }
}

// One Ctrl+Z and fg. `vorskcmd` is the caller's child; `program` is its.
inline ::testing::AssertionResult stopWithAStopThatIsOver(pid_t vorskcmd, pid_t program) {
    if (!waitUntil([&] { return blockedWaitingForAChild(vorskcmd); }))
        return ::testing::AssertionFailure() << "vorskcmd does not wait for its program";
    if (ptrace(PTRACE_SEIZE, vorskcmd, nullptr, PTRACE_O_TRACESYSGOOD) != 0)
        return failed("PTRACE_SEIZE");
    int status = 0;
    if (ptrace(PTRACE_INTERRUPT, vorskcmd, nullptr, nullptr) != 0 ||
        waitpid(vorskcmd, &status, __WALL) != vorskcmd)
        return failed("PTRACE_INTERRUPT");
    // The program stops while vorskcmd is held; once let go, vorskcmd
    // takes the stop in and is held again right after.
    kill(program, SIGSTOP);
    if (!waitUntil([&] { return processState(program) == 'T'; }))
        return ::testing::AssertionFailure() << "the program did not stop";
    if (auto taken = runUntilACallReturns(vorskcmd, program); !taken) return taken;
    kill(program, SIGCONT);
    if (!waitUntil([&] { return processState(program) != 'T'; }))
        return ::testing::AssertionFailure() << "the program was not continued";
    if (ptrace(PTRACE_DETACH, vorskcmd, nullptr, 0) != 0) return failed("PTRACE_DETACH");
    return ::testing::AssertionSuccess();
}

}  // namespace vorsk::cmd::testing
