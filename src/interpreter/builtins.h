#pragma once
// The commands the interpreter carries out itself: DEL/ERASE, CD/CHDIR, DIR,
// ECHO, TYPE, REM and EXIT. Their messages go to standard output, as on DOS,
// so that >nul hides them. Status: 0 on success, 1 on failure.
#include <optional>

#include "interpreter/command_line.h"
#include "interpreter/session.h"

namespace vorsk::cmd {

// REM ignores the rest of its line, redirections and faults included.
bool isRemark(const CommandLine& line);

// Runs the built-in command that the line's command word names; nothing
// when it names none. The word may carry its first argument directly, as in
// ECHO. or CD.. .
std::optional<int> runBuiltin(const CommandLine& line, Session& session, const Streams& streams);

}  // namespace vorsk::cmd
