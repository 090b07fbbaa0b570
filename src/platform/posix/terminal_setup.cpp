#include "platform/posix/terminal_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "system/standard_streams.h"
#include "terminal/key_reader.h"

namespace vorsk {

namespace {
constexpr std::string_view kTerminalDevice = "/dev/tty";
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
    setup.escDelay = std::chrono::duration_cast<std::chrono::milliseconds>(
        escDelayFrom(std::getenv(kEscDelayVariable.data())));
    return setup;
}

}  // namespace vorsk
