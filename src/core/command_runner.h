#pragma once
// Runs one command line through the command interpreter and waits for it.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorsk {

struct AppContext;
class CommandExecutor;
class Console;

// The interpreter's words for running `command` once and ending.
std::vector<std::string> interpreterArguments(const std::string& path, std::string_view command);

// Raises "Illegal function call" for a command too long for the tail or an
// interpreter that cannot be started, "Out of memory" when the system lacks
// the memory or process slots to start it. What the command itself does or
// returns is never looked at.
void runCommand(AppContext& app, std::string_view command);

// The same, with the environment (environ-style, null-terminated) and the
// executor given.
void runCommand(Console& console, CommandExecutor& executor, std::string_view command,
                const char* const* environment);

// Runs `commands` one after the other, each as runCommand does, and stops
// after a line whose program cannot run on this host at all: on the PC it
// would have run, so the lines after it (which remove what it works on) must
// not. False when it stopped that way.
bool runCommands(AppContext& app, std::span<const std::string> commands);
bool runCommands(Console& console, CommandExecutor& executor, std::span<const std::string> commands,
                 const char* const* environment);

}  // namespace vorsk
