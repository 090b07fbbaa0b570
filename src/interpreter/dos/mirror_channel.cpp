#include "interpreter/dos/mirror_channel.h"

#include <string_view>
#include <utility>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace vorsk::cmd {
namespace {

constexpr std::string_view kDeviceFolder = "/dev/";

}  // namespace

bool openMirrorChannel(MirrorChannel& channel) {
    PseudoTerminal pty;
    if (openPseudoTerminal(pty) != 0 || !pty.slaveName.starts_with(kDeviceFolder)) return false;
    channel.master = std::move(pty.master);
    channel.slave = std::move(pty.slave);
    // The usual 0620 would let the tty group (write, wall) put bytes on the line.
    termios modes{};
    if (::fchmod(channel.slave.get(), S_IRUSR | S_IWUSR) != 0 ||
        ::tcgetattr(channel.slave.get(), &modes) != 0)
        return false;
    ::cfmakeraw(&modes);
    if (::tcsetattr(channel.slave.get(), TCSANOW, &modes) != 0) return false;
    channel.port = pty.slaveName.substr(kDeviceFolder.size());
    return true;
}

}  // namespace vorsk::cmd
