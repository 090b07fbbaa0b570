#include "core/command_runner.h"

#include <string>
#include <vector>

#include "base/failure.h"
#include "core/app_context.h"
#include "core/command_executor.h"
#include "core/command_tail.h"
#include "core/console.h"
#include "core/interpreter_path.h"
#include "core/platform.h"

namespace vorsk {

namespace {
constexpr const char* kRunOnceSwitch = "/C";

// The command has the cursor where our output stopped, so that its output
// and any typing start there.
void stepAside(Console& console) {
    console.setCursorShape(CursorShape::Underline);
    console.present();
}

// Our output goes on where the command left the cursor, never on row 25.
void resume(Console& console) {
    if (console.screen().row() > kWindowBottom) console.newLine();
    console.setCursorShape(CursorShape::Hidden);
    console.present();
}

// `directory`: where the running program lives, looked up once for a run
// of lines. False when the line's program cannot run on this host.
bool runInterpreted(Console& console, CommandExecutor& executor, std::string_view command,
                    const char* const* environment, const std::string& directory,
                    TypedAhead typedAhead) {
    buildCommandTail(command);  // refuses a command too long before anything is started
    const std::string path = interpreterPath(environment, directory);
    stepAside(console);
    const StartResult result =
        executor.execute(path, interpreterArguments(path, command), console, typedAhead);
    resume(console);
    if (result == StartResult::OutOfMemory)
        raiseFailure(FailureCode::OutOfMemory, FailureSite::CommandStart);
    if (result == StartResult::Failed)
        raiseFailure(FailureCode::IllegalFunctionCall, FailureSite::CommandStart);
    return result != StartResult::CannotRunHere;
}
}  // namespace

// With no command the interpreter is started for interactive use.
std::vector<std::string> interpreterArguments(const std::string& path, std::string_view command) {
    if (command.empty()) return {path};
    return {path, kRunOnceSwitch, std::string(command)};
}

void runCommand(AppContext& app, std::string_view command) {
    runCommand(app.console, app.executor, command, processEnvironment());
}

void runCommand(Console& console, CommandExecutor& executor, std::string_view command,
                const char* const* environment) {
    runInterpreted(console, executor, command, environment, runningExecutableDirectory(),
                   TypedAhead::HandedOver);
}

bool runCommands(AppContext& app, std::span<const std::string> commands) {
    return runCommands(app.console, app.executor, commands, processEnvironment());
}

bool runCommands(Console& console, CommandExecutor& executor, std::span<const std::string> commands,
                 const char* const* environment) {
    const std::string directory = runningExecutableDirectory();
    TypedAhead typedAhead = TypedAhead::HandedOver;
    for (const std::string& command : commands) {
        if (!runInterpreted(console, executor, command, environment, directory, typedAhead))
            return false;
        typedAhead = TypedAhead::Kept;
    }
    return true;
}

}  // namespace vorsk
