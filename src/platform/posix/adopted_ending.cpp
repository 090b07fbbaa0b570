#include "platform/posix/adopted_ending.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>

#include "system/linux/process_table.h"

namespace vorsk {
namespace {

constexpr std::size_t kRoom = 256;
using Ids = std::array<pid_t, kRoom>;

Ids gNotStarted{};
std::size_t gNotStartedCount = 0;

// Async-signal-safe: our one thread's children, by /proc, into `ids`.
std::size_t readChildren(Ids& ids) {
    constexpr char kPrefix[] = "/proc/self/task/";
    constexpr char kSuffix[] = "/children";
    char path[sizeof kPrefix + 16 + sizeof kSuffix] = {};
    char* at = std::copy_n(kPrefix, sizeof kPrefix - 1, path);
    at = std::to_chars(at, path + sizeof path - sizeof kSuffix, getpid()).ptr;
    std::copy_n(kSuffix, sizeof kSuffix, at);
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    // Each id takes at most eight digits and a space.
    char listing[kRoom * 9];
    std::size_t length = 0;
    for (ssize_t n = 1; n > 0 && length < sizeof listing; length += static_cast<std::size_t>(n)) {
        n = read(file, listing + length, sizeof listing - length);
        if (n < 0) n = 0;
    }
    close(file);
    return parseChildList({listing, length}, ids.data(), ids.size());
}

bool among(pid_t id, const Ids& ids, std::size_t count) {
    return std::find(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(count), id) !=
           ids.begin() + static_cast<std::ptrdiff_t>(count);
}

// What a process asked to end has before it is killed, how long killed
// ones are waited for, and how often we look.
constexpr long kEndGraceMilliseconds = 1000;
constexpr long kKilledGraceMilliseconds = 1000;
constexpr long kLookMilliseconds = 20;

}  // namespace

void noteChildrenNotStarted() { gNotStartedCount = readChildren(gNotStarted); }

void endAdoptedFromHandler() {
    constexpr long kNanosecondsPerMillisecond = 1000000;
    const timespec look{0, kLookMilliseconds * kNanosecondsPerMillisecond};
    Ids asked{};
    std::size_t askedCount = 0;
    for (long waited = 0; waited < kEndGraceMilliseconds + kKilledGraceMilliseconds;
         waited += kLookMilliseconds) {
        Ids children{};
        const std::size_t count = readChildren(children);
        bool any = false;
        for (std::size_t i = 0; i < count; ++i) {
            const pid_t child = children[i];
            if (among(child, gNotStarted, gNotStartedCount)) continue;
            any = true;
            if (waited >= kEndGraceMilliseconds) {
                kill(child, SIGKILL);
            } else if (!among(child, asked, askedCount)) {
                kill(child, SIGTERM);
                kill(child, SIGCONT);
                if (askedCount < asked.size()) asked[askedCount++] = child;
            }
            // Not reaped before this: the id cannot have been taken by another.
            waitpid(child, nullptr, WNOHANG);
        }
        if (!any) return;
        nanosleep(&look, nullptr);
    }
}

}  // namespace vorsk
