#pragma once
// Runs a program on this program's console: it shares the window and the
// keyboard while it runs, its break keys are its own, and what it left in
// the window is taken into the screen model when it ends.
#include "core/command_executor.h"

namespace vorsk {

class WindowsConsole;

class WindowsCommandExecutor final : public CommandExecutor {
public:
    explicit WindowsCommandExecutor(WindowsConsole& port) : port_(port) {}

    StartResult execute(const std::string& path, const std::vector<std::string>& args,
                        Console& console) override;

private:
    WindowsConsole& port_;
};

// The command line CreateProcess gets: the program's path in quotes, then
// the other arguments as they are, one space apart ("/C" and the line, so
// that the interpreter sees the command tail unchanged).
std::string commandLineFor(const std::string& path, const std::vector<std::string>& args);

}  // namespace vorsk
