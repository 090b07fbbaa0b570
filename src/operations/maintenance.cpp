#include "operations/maintenance.h"

#include <string>
#include <string_view>

#include "core/app_context.h"
#include "core/command_runner.h"
#include "core/console.h"
#include "core/line_input.h"
#include "operations/game_directory.h"

namespace vorsk {

namespace {
constexpr std::string_view kDirectoryQuestion = "Lord II Directory?";
constexpr std::string_view kDirectoryPrompt = "->";
constexpr std::string_view kPathNotFound = "Path not found";
constexpr std::string_view kUninstalling = "Uninstalling....";
constexpr std::string_view kResettingQuest = "Reseting quest...";
constexpr std::string_view kUninstallDone = "Complete...";
constexpr std::string_view kResetQuestDone = "Complete....";
constexpr std::string_view kReindexCommand = "INDEXALL";

// Each command's own output is discarded; the three spellings are kept as
// they have always been sent.
constexpr std::string_view kToNulLower = " >nul";
constexpr std::string_view kToNulMixed = " >Nul";
constexpr std::string_view kToNulUpper = " >NUL";

struct CommandLine {
    std::string_view text;
    std::string_view suffix;
};

constexpr CommandLine kUninstallCommands[] = {
    {"Igm Vorskl", kToNulLower},      {"Del Vorskl.Igm", kToNulLower},
    {"Del Vorskl.Ref", kToNulLower},  {"Del Vorskl2.Ref", kToNulLower},
    {"Del Vorskl1.Idf", kToNulLower}, {"Del Vorskl2.Idf", kToNulLower},
    {"Del Vorskl.Dat", kToNulLower},  {"Del Vorskl.Sav", kToNulLower},
    {"Del VorHot.Ref", kToNulMixed},  {"Del VorGood.Idf", kToNulMixed},
    {"Del VorBath.Idf", kToNulMixed},
};

constexpr CommandLine kResetQuestCommands[] = {
    {"DEL VORSKL1.IDF", kToNulUpper},
    {"DEL VORSKL2.IDF", kToNulUpper},
    {"DEL VORBATH.IDF", kToNulUpper},
    {"DEL VORGOOD.IDF", kToNulUpper},
};

template <std::size_t N>
void runAll(AppContext& app, const CommandLine (&lines)[N]) {
    for (const CommandLine& line : lines)
        runCommand(app, std::string(line.text) + std::string(line.suffix));
}

// Asks for the game directory and makes it current; false when the answer
// names no directory that can be made current.
bool enterGameDirectory(Console& console) {
    console.printText(kDirectoryQuestion, LineEnd::NewLine);
    const std::string answer = LineInput(console, kDirectoryPrompt);
    return makeGameDirectoryCurrent(answer, console.port().inputIsConsole());
}
}  // namespace

void uninstall(AppContext& app) {
    Console& console = app.console;
    console.clearScreen();
    if (enterGameDirectory(console)) {
        console.printText(kUninstalling, LineEnd::NewLine);
        runAll(app, kUninstallCommands);
    } else {
        console.printText(kPathNotFound, LineEnd::NewLine);
    }
    console.printText("", LineEnd::NewLine);
    LineInput(console, kUninstallDone);
}

void reindex(AppContext& app) {
    app.console.clearScreen();
    runCommand(app, kReindexCommand);
}

void resetQuest(AppContext& app) {
    Console& console = app.console;
    console.clearScreen();
    if (enterGameDirectory(console)) {
        console.printText(kResettingQuest, LineEnd::NewLine);
        runAll(app, kResetQuestCommands);
    } else {
        console.printText(kPathNotFound, LineEnd::NewLine);
    }
    LineInput(console, kResetQuestDone);
}

}  // namespace vorsk
