#include "operations/maintenance.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/console.h"
#include "support/fake_executor.h"
#include "support/fake_terminal.h"

namespace vorsk {
namespace {

namespace fs = std::filesystem;
using testing::FakeExecutor;
using testing::FakeTerminal;
using testing::rowTrimmed;

const std::vector<std::string> kUninstallLines = {
    "Igm Vorskl >nul",      "Del Vorskl.Igm >nul",  "Del Vorskl.Ref >nul",  "Del Vorskl2.Ref >nul",
    "Del Vorskl1.Idf >nul", "Del Vorskl2.Idf >nul", "Del Vorskl.Dat >nul",  "Del Vorskl.Sav >nul",
    "Del VorHot.Ref >Nul",  "Del VorGood.Idf >Nul", "Del VorBath.Idf >Nul",
};
const std::vector<std::string> kResetQuestLines = {
    "DEL VORSKL1.IDF >NUL",
    "DEL VORSKL2.IDF >NUL",
    "DEL VORBATH.IDF >NUL",
    "DEL VORGOOD.IDF >NUL",
};

// A scratch tree with a game directory; the current directory and HOME are
// put back afterwards.
class MaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        startDirectory = fs::current_path();
        if (const char* home = std::getenv("HOME")) savedHome = home;
        root = fs::temp_directory_path() / ("vorsk-maintenance-" + std::to_string(getpid()));
        fs::remove_all(root);
        game = root / "lord2";
        fs::create_directories(game);
        root = fs::canonical(root);
        game = fs::canonical(game);
    }
    void TearDown() override {
        fs::current_path(startDirectory);
        if (savedHome)
            setenv("HOME", savedHome->c_str(), 1);
        else
            unsetenv("HOME");
        fs::remove_all(root);
    }

    std::vector<std::string> rows(int count) const {
        std::vector<std::string> texts;
        for (int row = 1; row <= count; ++row) texts.push_back(rowTrimmed(console.screen(), row));
        return texts;
    }

    FakeTerminal terminal;
    Console console{terminal, terminal};
    FakeExecutor executor;
    AppContext app{console, {}, executor};
    fs::path startDirectory;
    std::optional<std::string> savedHome;
    fs::path root;
    fs::path game;
};

TEST_F(MaintenanceTest, UninstallRunsItsElevenLinesInTheGameDirectory) {
    terminal.type(game.string() + "\r" + "\r");
    uninstall(app);

    EXPECT_EQ(executor.commands(), kUninstallLines);
    for (const FakeExecutor::Run& run : executor.runs) {
        EXPECT_EQ(run.directory, game.string());
        EXPECT_EQ(run.args.size(), 3u);
        EXPECT_EQ(run.args[1], "/C");
    }
    EXPECT_EQ(rows(6), (std::vector<std::string>{"Lord II Directory?", "->" + game.string(),
                                                 "Uninstalling....", "", "Complete...", ""}));
    EXPECT_FALSE(terminal.stalled);
}

TEST_F(MaintenanceTest, ResetQuestRunsItsFourLinesWithNoEmptyLineBeforeTheClosingPrompt) {
    terminal.type(game.string() + "\r" + "anything\r");
    resetQuest(app);

    EXPECT_EQ(executor.commands(), kResetQuestLines);
    for (const FakeExecutor::Run& run : executor.runs) EXPECT_EQ(run.directory, game.string());
    EXPECT_EQ(rows(5), (std::vector<std::string>{"Lord II Directory?", "->" + game.string(),
                                                 "Reseting quest...", "Complete....anything", ""}));
    EXPECT_FALSE(terminal.stalled);
}

TEST_F(MaintenanceTest, ReindexRunsIndexallAloneAndPrintsAndWaitsForNothing) {
    console.printText("left over", LineEnd::NewLine);
    reindex(app);

    EXPECT_EQ(executor.commands(), std::vector<std::string>{"INDEXALL"});
    EXPECT_EQ(executor.runs[0].args,
              (std::vector<std::string>{executor.runs[0].path, "/C", "INDEXALL"}));
    for (int row = 1; row <= kRows; ++row) EXPECT_EQ(rowTrimmed(console.screen(), row), "") << row;
    EXPECT_EQ(terminal.waitCount, 0);
}

TEST_F(MaintenanceTest, GameDirectoryStaysCurrentForALaterReindex) {
    terminal.type(game.string() + "\r\r");
    resetQuest(app);
    reindex(app);
    ASSERT_EQ(executor.runs.size(), kResetQuestLines.size() + 1);
    EXPECT_EQ(executor.runs.back().directory, game.string());
    EXPECT_EQ(fs::current_path(), game);
}

TEST_F(MaintenanceTest, RelativeAndHomeAnswersNameTheGameDirectory) {
    struct Case {
        const char* answer;
        fs::path current;  // the current directory when answering
        fs::path home;
    };
    const Case cases[] = {
        {"lord2", root, "/nonexistent-home"},
        {"./lord2/", root, "/nonexistent-home"},
        {"~/lord2", "/", root},
        {"~", "/", game},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        fs::current_path(c.current);
        setenv("HOME", c.home.c_str(), 1);
        executor.runs.clear();
        terminal.type(std::string(c.answer) + "\r\r");
        resetQuest(app);
        ASSERT_EQ(executor.runs.size(), kResetQuestLines.size());
        EXPECT_EQ(fs::canonical(executor.runs[0].directory), game);
    }
}

TEST_F(MaintenanceTest, AnswerThatCannotBeMadeCurrentRunsNothing) {
    std::ofstream(root / "plain") << "a file, not a directory\n";
    const std::string answers[] = {
        "", (root / "missing").string(), (root / "plain").string(), "C:\\LORD2", "~user/lord2",
    };
    fs::current_path(root);
    for (const std::string& answer : answers) {
        SCOPED_TRACE(answer);
        console.clearScreen();
        terminal.type(answer + "\r\r");
        uninstall(app);
        EXPECT_TRUE(executor.runs.empty());
        EXPECT_EQ(fs::current_path(), root);
        EXPECT_EQ(rows(5), (std::vector<std::string>{"Lord II Directory?", "->" + answer,
                                                     "Path not found", "", "Complete..."}));

        console.clearScreen();
        terminal.type(answer + "\r\r");
        resetQuest(app);
        EXPECT_TRUE(executor.runs.empty());
        EXPECT_EQ(rows(4), (std::vector<std::string>{"Lord II Directory?", "->" + answer,
                                                     "Path not found", "Complete...."}));
    }
}

// "lo", a character the code page lacks, "rd2": what is left names an
// existing directory, which must not be taken for the one typed.
TEST_F(MaintenanceTest, AnswerWithARefusedCharacterRunsNothing) {
    fs::current_path(root);
    for (auto operation : {uninstall, resetQuest}) {
        console.clearScreen();
        terminal.bells = 0;
        terminal.type("lo");
        terminal.type(Key::refused());
        terminal.type("rd2\r\r");
        operation(app);
        EXPECT_TRUE(executor.runs.empty());
        EXPECT_EQ(fs::current_path(), root);
        EXPECT_EQ(rows(3),
                  (std::vector<std::string>{"Lord II Directory?", "->lord2", "Path not found"}));
        EXPECT_EQ(terminal.bells, 1);
        EXPECT_FALSE(terminal.stalled);
    }
}

TEST_F(MaintenanceTest, HomeAnswerWithoutAHomeRunsNothing) {
    unsetenv("HOME");
    terminal.type("~/lord2\r\r");
    resetQuest(app);
    EXPECT_TRUE(executor.runs.empty());
    EXPECT_EQ(rowTrimmed(console.screen(), 3), "Path not found");
}

TEST_F(MaintenanceTest, FailedStartEndsTheOperationAndLeavesTheRestUnrun) {
    executor.failOnRun = 3;
    terminal.type(game.string() + "\r\r");
    const ProgramEnd end = testing::endingOf([&] { uninstall(app); });
    EXPECT_EQ(end.code, FailureCode::IllegalFunctionCall);
    EXPECT_EQ(end.site, FailureSite::CommandStart);
    EXPECT_EQ(executor.runs.size(), 3u);
    for (int row = 1; row <= kRows; ++row)
        EXPECT_NE(rowTrimmed(console.screen(), row), "Complete...") << row;
}

TEST_F(MaintenanceTest, CommandOutputShowsBetweenProgressTextAndClosingPrompt) {
    executor.whileRunning = [](Console& running) {
        Screen& screen = running.screenForUpdate();
        for (char c : std::string("File not found"))
            screen.writeChar(static_cast<std::uint8_t>(c), 0x07);
        screen.newLine(0x07);
    };
    terminal.type(game.string() + "\r\r");
    resetQuest(app);
    EXPECT_EQ(rows(8),
              (std::vector<std::string>{"Lord II Directory?", "->" + game.string(),
                                        "Reseting quest...", "File not found", "File not found",
                                        "File not found", "File not found", "Complete...."}));
}

}  // namespace
}  // namespace vorsk
