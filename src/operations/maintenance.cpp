#include "operations/maintenance.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/app_context.h"
#include "core/command_runner.h"
#include "core/console.h"
#include "core/line_input.h"
#include "operations/game_directory.h"

namespace vorsk {

namespace {
constexpr std::string_view kDirectoryQuestion = "Lord II Directory?";
constexpr std::string_view kDirectoryPrompt = "->";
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
std::vector<std::string> joined(const CommandLine (&lines)[N]) {
    std::vector<std::string> commands;
    commands.reserve(N);
    for (const CommandLine& line : lines)
        commands.push_back(std::string(line.text) + std::string(line.suffix));
    return commands;
}

// Asks for the game directory, makes it current and shows `working`, then
// runs `lines` there. A directory another account could change is named
// where the commands' output would be, and nothing runs.
void inGameDirectory(AppContext& app, MaintenanceOperation operation) {
    Console& console = app.console;
    console.printText(kDirectoryQuestion, LineEnd::NewLine);
    const TypedText answer = LineInput(console, kDirectoryPrompt);
    std::string refusal;
    if (makeGameDirectoryCurrent(answer, console.port().inputIsConsole(), refusal)) {
        console.printText(workingText(operation), LineEnd::NewLine);
        if (!runCommands(app, maintenanceLines(operation)))
            console.printText(kStoppedBeforeRemoving, LineEnd::NewLine);
    } else if (!refusal.empty()) {
        console.printText(workingText(operation), LineEnd::NewLine);
        console.printText(refusal, LineEnd::NewLine);
    } else {
        console.printText(kPathNotFound, LineEnd::NewLine);
    }
}
}  // namespace

std::vector<std::string> maintenanceLines(MaintenanceOperation operation) {
    switch (operation) {
        case MaintenanceOperation::Uninstall: return joined(kUninstallCommands);
        case MaintenanceOperation::ResetQuest: return joined(kResetQuestCommands);
        case MaintenanceOperation::Reindex: break;
    }
    return {std::string(kReindexCommand)};
}

std::string_view workingText(MaintenanceOperation operation) {
    switch (operation) {
        case MaintenanceOperation::Uninstall: return kUninstalling;
        case MaintenanceOperation::ResetQuest: return kResettingQuest;
        case MaintenanceOperation::Reindex: break;
    }
    return {};
}

bool needsGameDirectory(MaintenanceOperation operation) {
    return operation != MaintenanceOperation::Reindex;
}

void uninstall(AppContext& app) {
    Console& console = app.console;
    console.clearScreen();
    inGameDirectory(app, MaintenanceOperation::Uninstall);
    console.printText("", LineEnd::NewLine);
    LineInput(console, kUninstallDone);
}

void reindex(AppContext& app) {
    app.console.clearScreen();
    // What this host lacks for INDEXALL stays readable until Enter, instead
    // of going with the option screen drawn at once.
    if (!runCommands(app, maintenanceLines(MaintenanceOperation::Reindex)))
        LineInput(app.console, kUninstallDone);
}

void resetQuest(AppContext& app) {
    Console& console = app.console;
    console.clearScreen();
    inGameDirectory(app, MaintenanceOperation::ResetQuest);
    LineInput(console, kResetQuestDone);
}

}  // namespace vorsk
