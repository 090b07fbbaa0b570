// vorskutil: the maintenance utility's entry point.
#include <clocale>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app_context.h"
#include "core/clock.h"
#include "core/console.h"
#include "platform/posix/commands/posix_command_executor.h"
#include "platform/posix/commands/unattended_command.h"
#include "platform/posix/posix_terminal.h"
#include "platform/posix/terminal_description.h"
#include "platform/posix/terminal_keys.h"
#include "platform/posix/terminfo_reader.h"
#include "program/program_arguments.h"
#include "program/start_up.h"
#include "program/unattended_start.h"
#include "system/descriptor_limit.h"

namespace {

// Nowhere to draw the screen: said on standard error, before anything runs.
constexpr std::string_view kNoTerminal =
    "vorskutil: no terminal: standard output is not one and /dev/tty cannot be opened\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const std::string problem = vorsk::ensureDescriptors("vorskutil"); !problem.empty())
        return vorsk::answerOnStandardStreams(
            {false, {}, problem + "\n", vorsk::kRefusedStartStatus, {}});
    if (const auto status = vorsk::runWithoutTheScreen(arguments, vorsk::runOnOwnStreams))
        return *status;

    // UTF-8 glyphs and keys follow the locale; without it the C locale stays, with ASCII ones.
    std::setlocale(LC_CTYPE, "");  // NOLINT(cert-err33-c)
    vorsk::SystemClock clock;
    vorsk::TerminalSetup setup = vorsk::findTerminal();
    if (setup.screenFd < 0)
        return vorsk::answerOnStandardStreams(
            {false, {}, std::string(kNoTerminal), vorsk::kRefusedStartStatus, {}});
    const vorsk::TerminfoEntry terminfo = vorsk::readTerminfo(setup.screenFd);
    const vorsk::TerminalCapabilities caps = vorsk::capabilitiesFromTerminfo(terminfo);
    vorsk::KeyDecoderConfig keys;
    if (setup.inputIsConsole)
        keys = vorsk::keyConfigFromTerminfo(terminfo, setup.inputFd, !caps.keypadOn.empty());
    const vorsk::KeySequences terminalKeys = keys.sequences;
    vorsk::PosixTerminal port(clock, std::move(setup), caps, std::move(keys));
    vorsk::Console console(port, clock);
    vorsk::PosixCommandExecutor executor(
        port.inputDescriptor(), [&port](pid_t group) { port.setChildProcessGroup(group); },
        {port.eventDescriptor(), [&port] { port.handleEvents(); }},
        [&port](const std::vector<vorsk::TypedBytes>& typed) { port.returnTypedBytes(typed); },
        terminalKeys);
    vorsk::AppContext app{console, {}, executor};
    const int status = vorsk::runProgram(app);
    // Told once the terminal is given back, where the shell shows it.
    for (const std::string& line : terminfo.skipped)
        std::fprintf(stderr, "%s\n", line.c_str());  // NOLINT(cert-err33-c): nowhere else to tell
    return status;
}
