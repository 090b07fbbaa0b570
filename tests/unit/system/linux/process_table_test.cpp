#include "system/linux/process_table.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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
