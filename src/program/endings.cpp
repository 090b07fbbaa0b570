/*
 * Turns the way the program ended into the text the user sees and the exit status. finishProgram
 * writes what belongs to the kind of ending, for a failure report or a break lets promptForKey
 * hold the screen, and gives the terminal back last, since text and prompt both go through the
 * console. Only a failure report and a fatal message yield status 1.
 */
#include "program/endings.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "core/console.h"

namespace vorsk {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kModuleName = "KRALTH  ";
constexpr unsigned kCodeSegment = 0x1000;
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
constexpr std::string_view kBreak = "*Break*";
// Keys typed before the prompt, or during this short wait, do not answer it.
constexpr auto kPromptSettle = std::chrono::milliseconds(250);

constexpr int kStatusSuccess = 0;
constexpr int kStatusFailure = 1;

void promptForKey(Console& console) {
    TerminalPort& port = console.port();
    if (!port.inputIsConsole() || !port.outputIsConsole()) return;
    console.writeDirect(kLineEnd);
    console.writeDirect(kHitAnyKey);
    // A ProgramEnd thrown while waiting must stop here: runProgram calls finishProgram outside its
    // try block, so one that escaped would skip restoreTerminal and lose the status already
    // chosen.
    try {
        console.sleepUntil(console.now() + kPromptSettle);
        console.discardTypeahead();
        console.waitKey();
    } catch (const ProgramEnd&) {
        return;  // left where the prompt could not be seen: already ending
    }
    console.writeDirect(kLineEnd);
}
}  // namespace

// A site of value 0x2A gives the location "1000:002A". kModuleName ends in two blanks, so together
// with the one before "at" three stand there in the line.
std::string failureReportLine(FailureCode code, FailureSite site) {
    char location[16];
    // NOLINTNEXTLINE(cert-err33-c): two 16-bit values always fit
    std::snprintf(location, sizeof location, "%04X:%04X", kCodeSegment,
                  static_cast<unsigned>(site));
    std::string line(failureMessage(code));
    line += " in ";
    line += "module ";
    line += kModuleName;
    line += " at address ";
    line += location;
    return line;
}

int finishProgram(Console& console, const ProgramEnd& end) {
    int status = kStatusSuccess;
    switch (end.kind) {
        case EndingKind::Normal:
        case EndingKind::Quiet: break;
        case EndingKind::FailureReport:
            console.writeDirect(kLineEnd);
            console.writeDirect(failureReportLine(end.code, end.site));
            console.writeDirect(kLineEnd);
            promptForKey(console);
            status = kStatusFailure;
            break;
        case EndingKind::Fatal:
            console.writeDirect(kLineEnd);
            console.writeDirect(fatalMessage(end.fatal));
            console.writeDirect(kLineEnd);
            status = kStatusFailure;
            break;
        case EndingKind::Break:
            console.discardTypeahead();
            console.writeDirect(kBreak);
            promptForKey(console);
            break;
    }
    console.restoreTerminal();
    return status;
}

}  // namespace vorsk
