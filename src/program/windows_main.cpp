// vorskutil.exe: the maintenance utility's entry point on a Windows console.
#include "core/app_context.h"
#include "core/clock.h"
#include "core/console.h"
#include "platform/windows/windows_command_executor.h"
#include "platform/windows/windows_console.h"
#include "program/start_up.h"

int main() {
    // Each object is built before those that take it, and destroyed in reverse after runProgram
    // returns, so the port outlives both the console and the executor.
    vorsk::SystemClock clock;
    vorsk::WindowsConsole port(clock, vorsk::findConsole());
    vorsk::Console console(port, clock);
    vorsk::WindowsCommandExecutor executor(port);
    vorsk::AppContext app{console, {}, executor};
    return vorsk::runProgram(app);
}
