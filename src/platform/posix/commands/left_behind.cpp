#include "platform/posix/commands/left_behind.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "system/linux/process_table.h"

namespace vorsk {
namespace {

// What a process asked to end has before it is killed, and how often we
// look whether it has ended meanwhile.
constexpr std::chrono::milliseconds kEndGrace{1000};
constexpr std::chrono::milliseconds kLookTime{20};
// Killed processes are gone at once unless the kernel holds them; they are
// not waited for past this.
constexpr std::chrono::milliseconds kKilledGrace{1000};

std::set<pid_t> leftSince(const std::set<pid_t>& before) {
    std::set<pid_t> left = ourChildren();
    for (const pid_t child : before) left.erase(child);
    return left;
}

}  // namespace

std::set<pid_t> childrenBeforeCommand() { return ourChildren(); }

void endLeftBehind(const std::set<pid_t>& before) {
    const auto start = std::chrono::steady_clock::now();
    std::set<pid_t> asked;
    for (std::set<pid_t> left = leftSince(before); !left.empty(); left = leftSince(before)) {
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited >= kEndGrace + kKilledGrace) return;
        for (const pid_t process : left) {
            if (waited >= kEndGrace) {
                kill(process, SIGKILL);
            } else if (asked.insert(process).second) {
                kill(process, SIGTERM);
                kill(process, SIGCONT);
            }
            // Once it has ended, what it started comes up to us in turn.
            waitpid(process, nullptr, WNOHANG);
        }
        std::this_thread::sleep_for(kLookTime);
    }
}

}  // namespace vorsk
