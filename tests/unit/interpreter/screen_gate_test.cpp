#include "interpreter/screen_gate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/screen_gate.h"
#include "base/screen_handover.h"
#include "scratch_directory.h"

namespace vorsk::cmd {
namespace {

namespace fs = std::filesystem;

using testing::ScratchDirectory;
using testing::writeFile;

const std::string kVariable(kScreenGateVariable);

TextScreen screenWithText() {
    TextScreen screen;
    for (TextCell& cell : screen.cells) cell = {' ', 7};
    screen.cells[0] = {'U', 0x1e};
    screen.row = 3;
    screen.column = 0;
    return screen;
}

// A gate as the program that starts us opens it: our end named by the
// variable, theirs written and closed by the test.
struct Gate {
    Gate() {
        int ends[2] = {-1, -1};
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        ours = ends[0];
        theirs = ends[1];
        setenv(kVariable.c_str(), std::to_string(ours).c_str(), 1);
    }
    ~Gate() {
        if (theirs >= 0) close(theirs);
        unsetenv(kVariable.c_str());
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    void hand(const std::string& bytes) {
        ASSERT_EQ(send(theirs, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
        close(theirs);
        theirs = -1;
    }

    int ours = -1;
    int theirs = -1;
};

TEST(ScreenGate, OpensWithTheScreenHandedAndOnlyWithAWholeOne) {
    const std::string screen = encodeHandedScreen(screenWithText());
    struct Case {
        const char* name;
        std::string handed;
        bool lineDue;
    };
    const Case cases[] = {
        {"the screen", screen, true},
        {"nothing: the line is not to run", "", false},
        {"a screen cut short", screen.substr(0, screen.size() / 2), false},
        {"more than any screen", std::string(kScreenGateLimit + 1, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gate gate;
        gate.hand(c.handed);
        const std::optional<GateOpening> opening = awaitGate();
        ASSERT_TRUE(opening);
        EXPECT_EQ(opening->lineDue, c.lineDue);
        if (c.lineDue) {
            EXPECT_EQ(opening->screen.cells[0].code, 'U');
            EXPECT_EQ(opening->screen.row, 3);
        }
        EXPECT_EQ(getenv(kVariable.c_str()), nullptr) << "a program we start must not see it";
        EXPECT_EQ(fcntl(gate.ours, F_GETFD), -1) << "the gate is closed once passed";
    }
}

// A variable from outside that names no gate of ours never holds us.
TEST(ScreenGate, NoGateWhereTheVariableNamesNone) {
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    const std::string pipeEnd = std::to_string(pipeEnds[0]);
    for (const std::string& value : {std::string(), std::string("x"), std::string("1"),
                                     std::string("999"), pipeEnd + " ", pipeEnd}) {
        SCOPED_TRACE("'" + value + "'");
        setenv(kVariable.c_str(), value.c_str(), 1);
        EXPECT_FALSE(awaitGate());
        EXPECT_EQ(getenv(kVariable.c_str()), nullptr);
    }
    EXPECT_NE(fcntl(pipeEnds[0], F_GETFD), -1) << "a descriptor not ours is left alone";
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    EXPECT_FALSE(awaitGate());
}

// The built interpreter waits at its gate before its line: let go without
// a screen, its line never runs; handed one, it does.
TEST(ScreenGate, TheInterpreterRunsItsLineOnlyWhenHandedTheScreen) {
    for (const bool handed : {false, true}) {
        SCOPED_TRACE(handed ? "handed the screen" : "let go without it");
        ScratchDirectory scratch;
        writeFile(scratch.game() / "VICTIM.TXT", "kept unless the line runs");
        Gate gate;
        const pid_t child = fork();
        if (child == 0) {
            close(gate.theirs);
            fcntl(gate.ours, F_SETFD, 0);
            if (chdir(scratch.game().c_str()) != 0) _exit(200);
            execl(VORSKCMD_PATH, VORSKCMD_PATH, "/C", "Del victim.txt >nul", nullptr);
            _exit(201);
        }
        close(gate.ours);
        gate.hand(handed ? encodeHandedScreen(screenWithText()) : "");
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(fs::exists(scratch.game() / "VICTIM.TXT"), !handed);
    }
}

}  // namespace
}  // namespace vorsk::cmd
