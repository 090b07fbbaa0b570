#pragma once
// Runs one command line through the command interpreter and waits for it.
#include <string_view>

namespace vorsk {

struct AppContext;
class CommandExecutor;
class Console;

// Raises "Illegal function call" for a command too long for the tail or an
// interpreter that cannot be started, "Out of memory" when the system lacks
// the memory or process slots to start it. What the command itself does or
// returns is never looked at.
void runCommand(AppContext& app, std::string_view command);

// The same, with the environment (environ-style, null-terminated) and the
// executor given.
void runCommand(Console& console, CommandExecutor& executor, std::string_view command,
                const char* const* environment);

}  // namespace vorsk
