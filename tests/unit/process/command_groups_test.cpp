#include "process/command_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vorsk {
namespace {

std::vector<pid_t> sorted(std::vector<pid_t> groups) {
    std::ranges::sort(groups);
    return groups;
}

// The command leads session 100. Which groups a look finds to continue
// (stopped) and to end (all): its session's, and those of processes
// started from it that left the session, but never a stranger's.
TEST(CommandGroups, SessionAndDescendantsButNoStranger) {
    const std::vector<ProcessStatus> table = {
        {100, 'S', 50, 100, 100},   // the command
        {101, 'T', 100, 101, 100},  // a group of its own in the session
        {200, 'T', 101, 200, 200},  // left the session with setsid
        {201, 'S', 200, 200, 200},  // its child
        {300, 'S', 201, 300, 300},  // further down, again in a session of its own
        {400, 'T', 1, 100, 100},    // orphaned, but still in the session
        {500, 'T', 1, 500, 500},    // a stranger, stopped
        {501, 'S', 500, 501, 500},  // the stranger's child
    };
    const CommandGroups groups = commandGroups(table, 100, false);
    EXPECT_EQ(sorted(groups.all), (std::vector<pid_t>{100, 101, 200, 300}));
    // 100 for the orphan stopped in the command's own group.
    EXPECT_EQ(sorted(groups.stopped), (std::vector<pid_t>{100, 101, 200}));
    // Without a table only the command's own group is known, stopped when
    // the command itself told of it.
    EXPECT_EQ(commandGroups({}, 100, true).all, std::vector<pid_t>{100});
    EXPECT_EQ(commandGroups({}, 100, true).stopped, std::vector<pid_t>{100});
    EXPECT_TRUE(commandGroups({}, 100, false).stopped.empty());
}

}  // namespace
}  // namespace vorsk
