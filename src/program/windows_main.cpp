// vorskutil.exe: the maintenance utility's entry point on a Windows console.
#include <string>
#include <string_view>
#include <vector>

#include "core/app_context.h"
#include "core/clock.h"
#include "core/console.h"
#include "platform/windows/unattended_command.h"
#include "platform/windows/windows_command_executor.h"
#include "platform/windows/windows_console.h"
#include "program/program_arguments.h"
#include "program/start_up.h"
#include "program/unattended_start.h"

namespace {

// Nowhere to draw the screen: said on standard error, before anything runs.
constexpr std::string_view kNoConsole =
    "vorskutil: no console: standard output is not one and CONOUT$ cannot be opened\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto status = vorsk::runWithoutTheScreen(arguments, vorsk::runOnOwnStreams))
        return *status;

    vorsk::SystemClock clock;
    vorsk::ConsoleSetup setup = vorsk::findConsole();
    if (setup.screen == INVALID_HANDLE_VALUE)
        return vorsk::answerOnStandardStreams(
            {false, {}, std::string(kNoConsole), vorsk::kRefusedStartStatus, {}});
    vorsk::WindowsConsole port(clock, std::move(setup));
    vorsk::Console console(port, clock);
    vorsk::WindowsCommandExecutor executor(port);
    vorsk::AppContext app{console, {}, executor};
    return vorsk::runProgram(app);
}
