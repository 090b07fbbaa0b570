#include "interpreter/mirror_channel.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace vorsk::cmd {
namespace {

constexpr std::string_view kDeviceFolder = "/dev/";

}  // namespace

bool openMirrorChannel(MirrorChannel& channel) {
    channel.master = UniqueDescriptor(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!channel.master.valid() || ::grantpt(channel.master.get()) != 0 ||
        ::unlockpt(channel.master.get()) != 0)
        return false;
    std::array<char, PATH_MAX> name{};
    if (::ptsname_r(channel.master.get(), name.data(), name.size()) != 0) return false;
    const std::string_view path(name.data());
    if (!path.starts_with(kDeviceFolder)) return false;
    channel.slave = UniqueDescriptor(::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!channel.slave.valid()) return false;
    // The usual 0620 would let the tty group (write, wall) put bytes on the line.
    termios modes{};
    if (::fchmod(channel.slave.get(), S_IRUSR | S_IWUSR) != 0 ||
        ::tcgetattr(channel.slave.get(), &modes) != 0)
        return false;
    ::cfmakeraw(&modes);
    if (::tcsetattr(channel.slave.get(), TCSANOW, &modes) != 0) return false;
    channel.port = std::string(path.substr(kDeviceFolder.size()));
    return true;
}

}  // namespace vorsk::cmd
