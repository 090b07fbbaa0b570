#include "system/linux/process_table.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vorsk {
namespace {

struct StatCase {
    const char* name;
    std::string line;
    std::optional<ProcessStatus> expected;
};

// The process name is the program's to choose: spaces and parentheses in it
// must not shift the fields after it.
TEST(ProcessStatusLine, FieldsAfterTheNameWhateverTheNameHolds) {
    const std::string tail = " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n";
    const StatCase cases[] = {
        {"plain", "412 (sh) T 400 412 390" + tail, ProcessStatus{412, 'T', 400, 412, 390}},
        {"spaces", "7 (a b c) S 1 5 6" + tail, ProcessStatus{7, 'S', 1, 5, 6}},
        {"parentheses", "8 (x) T 1 2 3 (y)) R 4 9 10" + tail, ProcessStatus{8, 'R', 4, 9, 10}},
        {"debugger stop", "9 (gdb me) t 1 9 9" + tail, ProcessStatus{9, 't', 1, 9, 9}},
        {"cut short", "10 (sh) T 1 10", std::nullopt},
        {"no name", "11 T 1 11 11" + tail, std::nullopt},
        {"not numbers", "x (sh) T 1 12 12" + tail, std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const StatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parseProcessStatus(c.line);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (!parsed) continue;
        EXPECT_EQ(parsed->pid, c.expected->pid);
        EXPECT_EQ(parsed->state, c.expected->state);
        EXPECT_EQ(parsed->parent, c.expected->parent);
        EXPECT_EQ(parsed->group, c.expected->group);
        EXPECT_EQ(parsed->session, c.expected->session);
    }
}

// The kernel lists children as "12 345 \n" (a space after each); a listing
// cut short by the room given keeps the first ones.
TEST(ChildListing, IdsInOrderUpToTheRoomGiven) {
    struct Case {
        const char* name;
        std::string listing;
        std::size_t room;
        std::vector<pid_t> expected;
    };
    const Case cases[] = {
        {"as listed", "12 345 6789 \n", 8, {12, 345, 6789}},
        {"one", "7 ", 8, {7}},
        {"none", "", 8, {}},
        {"only a newline", "\n", 8, {}},
        {"no trailing space", "4 5", 8, {4, 5}},
        {"more than the room", "1 2 3 4 ", 2, {1, 2}},
        {"no room", "1 2 ", 0, {}},
        {"zero is no process", "0 9 ", 8, {9}},
        {"out of range", "99999999999999999999 3 ", 8, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<pid_t> ids(c.room + 1, -1);
        const std::size_t count = parseChildList(c.listing, ids.data(), c.room);
        EXPECT_EQ(std::vector<pid_t>(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(count)),
                  c.expected);
        EXPECT_EQ(ids[c.room], -1) << "written past the room";
    }
}

// Our children as the kernel lists them: a child just started is among them.
TEST(ProcessTable, OurChildrenHoldsAChildJustStarted) {
    const pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    const std::set<pid_t> children = ourChildren();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(children.count(child), 1U);
}

// A child in a session of its own, stopped: it is found with its state,
// its parent and its own session and group.
TEST(ProcessTable, FindsAStoppedChildInItsOwnSession) {
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        raise(SIGSTOP);
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    const auto processes = allProcesses();
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ASSERT_TRUE(processes.has_value()) << "/proc cannot be read";
    const auto found = std::ranges::find(*processes, child, &ProcessStatus::pid);
    ASSERT_NE(found, processes->end());
    EXPECT_EQ(found->state, 'T');
    EXPECT_EQ(found->parent, getpid());
    EXPECT_EQ(found->group, child);
    EXPECT_EQ(found->session, child);
}

}  // namespace
}  // namespace vorsk
