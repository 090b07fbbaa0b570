#include "platform/posix/terminal_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string_view>

#include "system/standard_streams.h"

namespace vorsk {

namespace {
constexpr std::chrono::milliseconds kDefaultEscDelay{25};
constexpr std::string_view kTerminalDevice = "/dev/tty";
constexpr std::string_view kEscDelayVariable = "ESCDELAY";

std::chrono::milliseconds escDelayFromEnvironment() {
    const char* text = std::getenv(kEscDelayVariable.data());
    if (!text || !*text) return kDefaultEscDelay;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0 || value > INT_MAX) return kDefaultEscDelay;
    return std::chrono::milliseconds(value);
}
}  // namespace

TerminalSetup findTerminal() {
    // Keys would otherwise be read from whatever we open next (the wake
    // pipe, the screen).
    openMissingStandardStreams(MissingOutput::Discarded);
    TerminalSetup setup;
    setup.inputIsConsole = isatty(STDIN_FILENO) == 1;
    setup.outputIsConsole = isatty(STDOUT_FILENO) == 1;
    if (setup.outputIsConsole) {
        setup.screenFd = STDOUT_FILENO;
    } else {
        setup.openedScreen.reset(open(kTerminalDevice.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        setup.screenFd = setup.openedScreen.get();
    }
    setup.escDelay = escDelayFromEnvironment();
    return setup;
}

}  // namespace vorsk
