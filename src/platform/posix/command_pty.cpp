#include "platform/posix/command_pty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/screen.h"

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

int openCommandPty(CommandPty& pty) {
    pty.master.reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!pty.master.valid() || grantpt(pty.master.get()) != 0 || unlockpt(pty.master.get()) != 0)
        return errno;
    std::array<char, PATH_MAX> name{};
    if (ptsname_r(pty.master.get(), name.data(), name.size()) != 0) return errno;
    pty.slaveName = name.data();
    pty.slave.reset(open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!pty.slave.valid()) return errno;
    const winsize size{kPtyRows, kPtyColumns, 0, 0};
    if (ioctl(pty.slave.get(), TIOCSWINSZ, &size) != 0) return errno;
    const int flags = fcntl(pty.master.get(), F_GETFL);
    if (flags < 0 || fcntl(pty.master.get(), F_SETFL, flags | O_NONBLOCK) != 0) return errno;
    return 0;
}

// They still wait in the terminal's input queue, which outlives the program
// while we hold the master side. Opened again and switched out of line
// mode, the slave side gives them back in order.
std::string unreadKeys(const std::string& slaveName) {
    const UniqueDescriptor slave(
        open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    termios modes{};
    if (!slave.valid() || tcgetattr(slave.get(), &modes) != 0) return {};
    const bool enterBecameLineFeed = (modes.c_iflag & ICRNL) && !(modes.c_iflag & IGNCR);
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
    if (enterBecameLineFeed) std::ranges::replace(keys, '\n', '\r');
    return keys;
}

}  // namespace vorsk
