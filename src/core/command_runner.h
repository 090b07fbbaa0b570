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

// Runs `commands` one after the other, each as runCommand does. While one
// runs, the bundled interpreter may be got ready for the next, which starts
// its line only once the one before it has ended.
void runCommands(AppContext& app, std::span<const std::string> commands);
void runCommands(Console& console, CommandExecutor& executor, std::span<const std::string> commands,
                 const char* const* environment);

}  // namespace vorsk
