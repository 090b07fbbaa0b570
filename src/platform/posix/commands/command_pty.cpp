#include "platform/posix/commands/command_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "core/screen.h"
#include "system/whole_writes.h"

namespace vorsk {

namespace {
constexpr unsigned short kPtyRows = kRows, kPtyColumns = kColumns;
constexpr std::size_t kChunk = 4096;
// A terminal's input queue holds a few KiB; more than this is not typing.
constexpr std::size_t kMaxUnreadKeys = std::size_t{64} * 1024;
}  // namespace

void matchOperatorTerminal(int slave, int keys) {
    termios operatorModes{};
    termios modes{};
    if (keys < 0 || tcgetattr(keys, &operatorModes) != 0 || tcgetattr(slave, &modes) != 0) return;
    modes.c_cc[VERASE] = operatorModes.c_cc[VERASE];
    modes.c_iflag &= ~static_cast<tcflag_t>(IUTF8);
    modes.c_iflag |= operatorModes.c_iflag & IUTF8;
    tcsetattr(slave, TCSANOW, &modes);
}

// The terminal takes written bytes in on its own time; a look at the
// slave's input waits until it has (Linux's line discipline finishes
// pending input before it says none is there), so the echo comes back on
// only after the keys are in.
void placeTypedAhead(int master, int slave, std::string_view keys) {
    termios modes{};
    if (keys.empty() || tcgetattr(slave, &modes) != 0) return;
    termios quiet = modes;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    if (tcsetattr(slave, TCSANOW, &quiet) != 0) return;
    writeAll(master, keys);
    pollfd look{slave, POLLIN, 0};
    poll(&look, 1, 0);
    tcsetattr(slave, TCSANOW, &modes);
}

int openCommandPty(PseudoTerminal& pty) {
    if (const int error = openPseudoTerminal(pty); error != 0) return error;
    const winsize size{kPtyRows, kPtyColumns, 0, 0};
    return ioctl(pty.slave.get(), TIOCSWINSZ, &size) == 0 ? 0 : errno;
}

// They still wait in the terminal's input queue, which outlives the program
// while we hold the master side. Opened again and switched out of line
// mode, the slave side gives them back in order.
std::string unreadKeys(const std::string& slaveName) {
    const UniqueDescriptor slave(
        open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    termios modes{};
    if (!slave.valid() || tcgetattr(slave.get(), &modes) != 0) return {};
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    if (tcsetattr(slave.get(), TCSANOW, &modes) != 0) return {};
    std::string keys;
    std::array<char, kChunk> buffer{};
    for (;;) {
        const ssize_t n = read(slave.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || keys.size() >= kMaxUnreadKeys) break;
        keys.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return keys;
}

}  // namespace vorsk
