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
#include "core/line_input.h"
#include "menu/option_screen.h"
#include "support/fake_executor.h"
#include "support/fake_terminal.h"
#include "terminal/key_decoder.h"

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

TEST_F(MaintenanceTest, ReindexWaitsForEnterOnlyWhenIndexallCannotRunHere) {
    executor.failOnRun = 1;
    executor.failure = StartResult::CannotRunHere;
    executor.whileRunning = [](Console& running) {
        running.printText("INDEXALL.COM is a DOS program; install dosbox to run it",
                          LineEnd::NewLine);
    };
    terminal.type("\r");
    reindex(app);
    EXPECT_EQ(rows(2),
              (std::vector<std::string>{"INDEXALL.COM is a DOS program; install dosbox to run it",
                                        "Complete..."}));
    EXPECT_EQ(terminal.waitCount, 1);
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

// Keys as a terminal sends them, pressed after "lord2" at the directory
// prompt and at a pause prompt, and alone at the option screen: the bells,
// what the line shows, whether the directory answer is used, and what the
// option screen makes of them. What the prompt shows is what is used.
TEST_F(MaintenanceTest, KeysAtThePromptsAndTheOptionScreen) {
    enum class AtMenu { Restarts, Ignored, Quits };
    struct Case {
        const char* what;
        std::string bytes;  // empty: `key`, from a keyboard that has Alt
        int bells;
        std::string shown;  // the line after "lord2" and the key
        bool used;
        AtMenu menu;
        Key key = Key::nothing();
        bool endsLine = false;  // the bytes end the line themselves
    };
    const Case cases[] = {
        // An Esc with the next printable character in one read: at a prompt
        // Esc erases the line and the character is typed.
        {"Esc and f together (Alt+F)",
         "\x1b"
         "f",
         0, "f", false, AtMenu::Restarts},
        {"Esc and 1 together (Alt+1)",
         "\x1b"
         "1",
         0, "1", false, AtMenu::Restarts},
        {"Esc and = together (Alt+=)", "\x1b=", 0, "=", false, AtMenu::Restarts},
        {"Esc and - together (Alt+-)", "\x1b-", 0, "-", false, AtMenu::Restarts},
        {"Esc and / together", "\x1b/", 0, "/", true, AtMenu::Ignored},
        {"Esc alone", "\x1b", 0, "", false, AtMenu::Quits},
        // So with a control byte: Esc, then the byte's own key.
        {"Esc and Backspace together (Alt+Backspace)", "\x1b\x7f", 0, "", false, AtMenu::Ignored},
        {"Esc and Enter together (Alt+Enter)", "\x1b\r", 0, "", false, AtMenu::Ignored,
         Key::nothing(), true},
        // Complete sequences follow the key table: silence or the bell.
        {"Alt+Left", "\x1b[1;3D", 0, "lord2", true, AtMenu::Ignored},
        {"Ctrl+Up", "\x1b[1;5A", 0, "lord2", true, AtMenu::Ignored},
        {"Ctrl+Delete", "\x1b[3;5~", 0, "lord2", true, AtMenu::Ignored},
        {"Ctrl+Shift+Left", "\x1b[1;6D", 0, "lord2", true, AtMenu::Ignored},
        {"keypad 5", "\x1b[E", 0, "lord2", true, AtMenu::Ignored},
        {"keypad 5 in keypad mode", "\x1bOE", 0, "lord2", true, AtMenu::Ignored},
        {"F13", "\x1b[25~", 0, "lord2", true, AtMenu::Ignored},
        {"F1", "\x1bOP", 0, "lord2", true, AtMenu::Restarts},
        {"Up", "\x1b[A", 1, "lord2", true, AtMenu::Restarts},
        {"a keyboard's own Alt+F", "", 1, "lord2", true, AtMenu::Restarts, Key::extendedKey(33)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Key> keys;
        KeyDecoder decoder;
        decoder.feed(c.bytes, keys);
        decoder.flushPending(keys);
        if (c.bytes.empty()) keys.push_back(c.key);

        fs::current_path(root);
        executor.runs.clear();
        console.clearScreen();
        terminal.bells = 0;
        terminal.type("lord2");
        for (Key key : keys) terminal.type(key);
        terminal.type(c.endsLine ? "\r" : "\r\r");
        uninstall(app);
        EXPECT_EQ(rowTrimmed(console.screen(), 2), "->" + c.shown);
        EXPECT_EQ(!executor.runs.empty(), c.used);
        EXPECT_EQ(terminal.bells, c.bells) << "at the directory prompt";

        console.clearScreen();
        terminal.bells = 0;
        terminal.type("lord2");
        for (Key key : keys) terminal.type(key);
        if (!c.endsLine) terminal.type("\r");
        LineInput(console, "Complete...");
        EXPECT_EQ(rowTrimmed(console.screen(), 1), "Complete..." + c.shown);
        EXPECT_EQ(terminal.bells, c.bells) << "at a pause prompt";

        FakeTerminal menuTerminal;
        menuTerminal.giveUpAt(std::chrono::minutes(10));
        Console menu{menuTerminal, menuTerminal};
        for (Key key : keys) menuTerminal.typeAt(std::chrono::seconds(2), key);
        drawOptionScreen(menu);
        const MenuChoice choice = waitForChoice(menu);
        const auto at = std::chrono::duration_cast<std::chrono::seconds>(menuTerminal.now());
        switch (c.menu) {
            case AtMenu::Quits: EXPECT_EQ(choice, MenuChoice::Quit); break;
            case AtMenu::Restarts:
                EXPECT_EQ(choice, MenuChoice::ScreenSaver);
                EXPECT_EQ(at.count(), 62) << "the count restarted at the key";
                break;
            case AtMenu::Ignored:
                EXPECT_EQ(choice, MenuChoice::ScreenSaver);
                EXPECT_EQ(at.count(), 60) << "the count ran on";
                break;
        }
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

// The PC would have run Igm: its files stay when this host cannot.
TEST_F(MaintenanceTest, UninstallStopsBeforeTheDelLinesWhenIgmCannotRunHere) {
    executor.failOnRun = 1;
    executor.failure = StartResult::CannotRunHere;
    terminal.type(game.string() + "\r\r");
    uninstall(app);
    EXPECT_EQ(executor.commands(), std::vector<std::string>{"Igm Vorskl >nul"});
    EXPECT_EQ(rows(6), (std::vector<std::string>{
                           "Lord II Directory?", "->" + game.string(), "Uninstalling....",
                           "Stopped: nothing was removed.", "", "Complete..."}));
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
