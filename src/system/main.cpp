// vorskutil: the maintenance utility's entry point.
#include <clocale>

#include "console/clock.h"
#include "console/console.h"
#include "console/posix_command_executor.h"
#include "console/posix_terminal.h"
#include "console/terminal_capabilities.h"
#include "console/terminfo_keys.h"
#include "system/app_context.h"
#include "system/start_up.h"

int main() {
    std::setlocale(LC_CTYPE, "");  // UTF-8 glyphs and keys follow the locale
    vorsk::SystemClock clock;
    const vorsk::TerminalSetup setup = vorsk::findTerminal();
    const vorsk::TerminalCapabilities caps = vorsk::capabilitiesFromTerminfo(setup.screenFd);
    vorsk::KeyDecoderConfig keys;
    // Input that is not a console keeps the defaults: no extra sequences, erase byte 127, UTF-8
    // on.
    if (setup.inputIsConsole) keys = vorsk::keyConfigFromTerminfo(setup.inputFd);
    vorsk::PosixTerminal port(clock, setup, caps, std::move(keys));
    vorsk::Console console(port, clock);
    // Both callbacks hold `port` by reference, so it must outlive the executor; declared earlier,
    // it is destroyed later. Through the first the port learns a command's process group, through
    // the second it handles its own events.
    vorsk::PosixCommandExecutor executor(
        port.inputDescriptor(), [&port](pid_t group) { port.setChildProcessGroup(group); },
        {port.eventDescriptor(), [&port] { port.handleEvents(); }});
    vorsk::AppContext app{console, {}, executor};
    return vorsk::runProgram(app);
}
