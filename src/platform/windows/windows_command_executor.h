#pragma once
// Runs a program on this program's console: it shares the window and the
// keyboard while it runs, its break keys are its own, and what it left in
// the window is taken into the screen model when it ends.
#include <windows.h>

#include "core/command_executor.h"
#include "platform/windows/owned_handle.h"

namespace vorsk {

class WindowsConsole;

class WindowsCommandExecutor final : public CommandExecutor {
public:
    explicit WindowsCommandExecutor(WindowsConsole& port) : port_(port) {}

    // The console's own input buffer holds the keys typed ahead: the
    // program reads them from there whatever `typedAhead` says.
    StartResult execute(const std::string& path, const std::vector<std::string>& args,
                        Console& console, TypedAhead typedAhead) override;

private:
    WindowsConsole& port_;
};

// The command line CreateProcess gets: the program's path in quotes, then
// the other arguments as they are, one space apart ("/C" and the line, so
// that the interpreter sees the command tail unchanged).
std::string commandLineFor(const std::string& path, const std::vector<std::string>& args);

// A started program's standard streams: inheritable copies of the handles
// given (its errors go where its output goes), and the start-up
// information that hands them over.
struct ChildStreams {
    OwnedHandle input, output, errors;
    STARTUPINFOW startup() const;
};
ChildStreams childStreams(HANDLE input, HANDLE output);

// A job for a command and all it starts: closed, it ends them all, so
// nothing of it outlives us, however we end. Invalid when none was made.
OwnedHandle commandJob();

// Runs the program with `startup` in `job` (none when null), waits for it,
// and ends what it left behind: its exit status, or why it did not start.
struct JobRun {
    bool started = false;
    DWORD status = 1;
    DWORD error = 0;
};
JobRun runInJob(const std::string& path, const std::vector<std::string>& args, STARTUPINFOW startup,
                HANDLE job);

}  // namespace vorsk
