// vorskutil: the maintenance utility's entry point.
#include <clocale>

#include "core/clock.h"
#include "core/console.h"
#include "platform/posix/posix_command_executor.h"
#include "platform/posix/posix_terminal.h"
#include "platform/posix/terminal_capabilities.h"
#include "platform/posix/terminfo_keys.h"
#include "core/app_context.h"
#include "program/start_up.h"

int main() {
    std::setlocale(LC_CTYPE, "");  // UTF-8 glyphs and keys follow the locale
    vorsk::SystemClock clock;
    const vorsk::TerminalSetup setup = vorsk::findTerminal();
    const vorsk::TerminalCapabilities caps = vorsk::capabilitiesFromTerminfo(setup.screenFd);
    vorsk::KeyDecoderConfig keys;
    if (setup.inputIsConsole) keys = vorsk::keyConfigFromTerminfo(setup.inputFd);
    vorsk::PosixTerminal port(clock, setup, caps, std::move(keys));
    vorsk::Console console(port, clock);
    vorsk::PosixCommandExecutor executor(
        port.inputDescriptor(), [&port](pid_t group) { port.setChildProcessGroup(group); },
        {port.eventDescriptor(), [&port] { port.handleEvents(); }});
    vorsk::AppContext app{console, {}, executor};
    return vorsk::runProgram(app);
}
