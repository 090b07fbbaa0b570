#include "system/descriptor_limit.h"

#include <sys/resource.h>

#include <algorithm>

namespace vorsk {
namespace {

// What a run holds at most at once, with room to spare; below the least,
// the work cannot be done.
constexpr rlim_t kWanted = 256;
constexpr rlim_t kLeast = 32;

}  // namespace

std::string ensureDescriptors(const char* program) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kWanted) return {};
    const rlim_t reachable = limit.rlim_max == RLIM_INFINITY ? kWanted : limit.rlim_max;
    limit.rlim_cur = std::min(kWanted, reachable);
    if (setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= kLeast) return {};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur >= kLeast) return {};
    return std::string(program) + ": too few file descriptors: the limit is " +
           std::to_string(limit.rlim_cur) + " (ulimit -n), and at least " + std::to_string(kLeast) +
           " are needed";
}

}  // namespace vorsk
