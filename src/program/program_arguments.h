#pragma once
// The command line: no arguments starts the program; --help (or /?) and
// --version answer and end; --uninstall, --reset-quest and --reindex run
// that operation without the screen; anything else is refused before the terminal is touched.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "operations/unattended_maintenance.h"

namespace vorsk {

// The exit status of a start refused before the screen: an unknown
// argument, or no terminal to draw on.
inline constexpr int kRefusedStartStatus = 2;

struct ArgumentAnswer {
    bool runProgram = false;
    std::string out;  // for standard output
    std::string err;  // for standard error
    int status = 0;   // the exit status when the program does not run
    // --uninstall DIR, --reset-quest DIR or --reindex: run that, without the screen.
    std::optional<UnattendedRequest> unattended;
};

// `arguments` are those after the program's name.
ArgumentAnswer answerArguments(std::span<const std::string_view> arguments);

// Writes an answer that does not run the program; its exit status.
int answerOnStandardStreams(const ArgumentAnswer& answer);

}  // namespace vorsk
