#include "core/command_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/command_tail.h"
#include "core/console.h"
#include "core/interpreter_path.h"
#include "core/platform.h"
#include "support/fake_executor.h"
#include "support/fake_terminal.h"

namespace vorsk {
namespace {

using testing::FakeExecutor;
using testing::FakeTerminal;
using testing::rowTrimmed;

class CommandRunnerTest : public ::testing::Test {
protected:
    void run(std::string_view command,
             std::vector<const char*> environment = {"COMSPEC=/bin/cmd"}) {
        environment.push_back(nullptr);
        runCommand(console, executor, command, environment.data());
    }

    FakeTerminal terminal;
    Console console{terminal, terminal};
    FakeExecutor executor;
};

TEST_F(CommandRunnerTest, InterpreterGetsRunOnceSwitchAndTheCommandAsOneArgument) {
    struct Case {
        const char* name;
        std::vector<const char*> environment;
        std::string command;
        std::vector<std::string> expectedArgs;
    };
    const std::string beside = runningExecutableDirectory() + "/vorskcmd";
    const Case cases[] = {
        {"command",
         {"COMSPEC=/bin/cmd"},
         "Del Vorskl.Igm >nul",
         {"/bin/cmd", "/C", "Del Vorskl.Igm >nul"}},
        {"unchanged",
         {"COMSPEC=/bin/cmd"},
         "  dEl  \"a b\" ",
         {"/bin/cmd", "/C", "  dEl  \"a b\" "}},
        {"empty: interactive", {"COMSPEC=/bin/cmd"}, "", {"/bin/cmd"}},
        {"no COMSPEC", {"PATH=/bin"}, "INDEXALL", {beside, "/C", "INDEXALL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        executor.runs.clear();
        run(c.command, c.environment);
        ASSERT_EQ(executor.runs.size(), 1u);
        EXPECT_EQ(executor.runs[0].path, c.expectedArgs[0]);
        EXPECT_EQ(executor.runs[0].args, c.expectedArgs);
    }
}

TEST_F(CommandRunnerTest, TooLongCommandStartsNothingAndChangesNothing) {
    console.locate(5, 10);
    console.present();
    const Screen before = terminal.presented;
    const int presents = terminal.presentCount;

    const ProgramEnd end = testing::endingOf([&] { run(std::string(kLongestCommand + 1, 'x')); });

    EXPECT_EQ(end.code, FailureCode::IllegalFunctionCall);
    EXPECT_EQ(end.site, FailureSite::CommandTooLong);
    EXPECT_TRUE(executor.runs.empty());
    EXPECT_EQ(terminal.presentCount, presents);
    EXPECT_EQ(console.screen(), before);
}

TEST_F(CommandRunnerTest, FailedStartIsReportedAfterTheConsoleIsTakenBack) {
    struct Case {
        StartResult result;
        FailureCode expected;
    };
    const Case cases[] = {
        {StartResult::Failed, FailureCode::IllegalFunctionCall},
        {StartResult::OutOfMemory, FailureCode::OutOfMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.expected));
        executor.failOnRun = executor.runs.size() + 1;
        executor.failure = c.result;
        console.locate(25, 3);
        const ProgramEnd end = testing::endingOf([&] { run("Del x"); });
        EXPECT_EQ(end.kind, EndingKind::FailureReport);
        EXPECT_EQ(end.code, c.expected);
        EXPECT_EQ(end.site, FailureSite::CommandStart);
        // Taken back first: cursor hidden again, print position off row 25.
        EXPECT_EQ(terminal.presentedCursor, CursorShape::Hidden);
        EXPECT_EQ(console.screen().row(), kWindowBottom);
    }
}

TEST_F(CommandRunnerTest, CursorIsAnUnderlineAtThePrintPositionWhileTheCommandRuns) {
    console.locate(7, 12);
    CursorShape during = CursorShape::Hidden;
    int row = 0, column = 0;
    executor.whileRunning = [&](Console&) {
        during = terminal.presentedCursor;
        row = terminal.presented.row();
        column = terminal.presented.column();
    };
    run("Del x");
    EXPECT_EQ(during, CursorShape::Underline);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(column, 12);
    EXPECT_EQ(terminal.presentedCursor, CursorShape::Hidden);
}

TEST_F(CommandRunnerTest, OutputContinuesWhereTheCommandLeftTheCursorButNeverOnRow25) {
    struct Case {
        const char* name;
        int startRow, startColumn;
        int leftRow, leftColumn;  // 0: the command prints nothing
        int expectedRow, expectedColumn;
    };
    const Case cases[] = {
        {"nothing printed", 5, 10, 0, 0, 5, 10}, {"pending wrap kept", 6, 81, 0, 0, 6, 81},
        {"moved by output", 3, 1, 12, 7, 12, 7}, {"left on row 24", 3, 1, 24, 80, 24, 80},
        {"left on row 25", 3, 1, 25, 30, 24, 1}, {"already on row 25", 25, 9, 0, 0, 24, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console.clearScreen();
        console.screenForUpdate().moveTo(c.startRow, c.startColumn);
        executor.whileRunning = [&](Console& running) {
            if (c.leftRow != 0) running.screenForUpdate().moveTo(c.leftRow, c.leftColumn);
        };
        run("Del x");
        EXPECT_EQ(console.screen().row(), c.expectedRow);
        EXPECT_EQ(console.screen().column(), c.expectedColumn);
    }
}

TEST_F(CommandRunnerTest, OutputLeftOnRow25ScrollsTheTextWindowOnce) {
    executor.whileRunning = [](Console& running) {
        Screen& screen = running.screenForUpdate();
        screen.moveTo(24, 1);
        for (char c : std::string("window bottom"))
            screen.writeChar(static_cast<std::uint8_t>(c), 0x07);
        screen.moveTo(25, 1);
        for (char c : std::string("last row")) screen.writeChar(static_cast<std::uint8_t>(c), 0x07);
    };
    run("Del x");
    console.printText("next", LineEnd::None);

    EXPECT_EQ(rowTrimmed(console.screen(), 23), "window bottom");
    EXPECT_EQ(rowTrimmed(console.screen(), 24), "next");
    EXPECT_EQ(rowTrimmed(console.screen(), 25), "last row");
}

// A run of lines starts each in turn; a line too long for the tail ends
// the run before it is started, and one whose program cannot run on this
// host ends it after it.
TEST_F(CommandRunnerTest, RunOfLinesStartsEachInTurnUntilOneIsTooLongOrCannotRunHere) {
    const std::string tooLong(kLongestCommand + 1, 'x');
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> run;
        std::size_t cannotRunHere = 0;  // 1-based: the line that cannot run here
        bool allRun = true;
    };
    const Case cases[] = {
        {"three lines",
         {"Igm Vorskl >nul", "Del a >nul", "Del b >nul"},
         {"Igm Vorskl >nul", "Del a >nul", "Del b >nul"}},
        {"one line", {"INDEXALL"}, {"INDEXALL"}},
        {"a next line too long for the tail", {"A", tooLong, "B"}, {"A"}, 0, false},
        {"a first line that cannot run here", {"A", "B", "C"}, {"A"}, 1, false},
        {"a last line that cannot run here", {"A", "B"}, {"A", "B"}, 2, false},
    };
    const char* environment[] = {"PATH=/bin", nullptr};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        executor = FakeExecutor{};
        executor.failOnRun = c.cannotRunHere;
        executor.failure = StartResult::CannotRunHere;
        bool allRun = false;
        try {
            allRun = runCommands(console, executor, c.lines, environment);
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.site, FailureSite::CommandTooLong);
        }
        EXPECT_EQ(executor.commands(), c.run);
        EXPECT_EQ(allRun, c.allRun);
    }
}

// Keys typed ahead of a run of lines go to its first line, as the PC's one
// keyboard buffer gives them; a later line takes none of them, so a key
// reaches at most one command.
TEST_F(CommandRunnerTest, KeysTypedAheadGoToTheFirstLineOfARunOnly) {
    const char* environment[] = {"PATH=/bin", nullptr};
    const std::vector<std::string> lines = {"Igm Vorskl >nul", "Del a >nul", "Del b >nul"};
    runCommands(console, executor, lines, environment);
    runCommand(console, executor, "INDEXALL", environment);
    std::vector<TypedAhead> given;
    for (const FakeExecutor::Run& run : executor.runs) given.push_back(run.typedAhead);
    EXPECT_EQ(given, (std::vector<TypedAhead>{TypedAhead::HandedOver, TypedAhead::Kept,
                                              TypedAhead::Kept, TypedAhead::HandedOver}));
}

TEST_F(CommandRunnerTest, AppContextRunsThroughItsExecutor) {
    AppContext app{console, {}, executor};
    runCommand(app, "INDEXALL");
    ASSERT_EQ(executor.runs.size(), 1u);
    EXPECT_EQ(executor.commands(), std::vector<std::string>{"INDEXALL"});
}

}  // namespace
}  // namespace vorsk
