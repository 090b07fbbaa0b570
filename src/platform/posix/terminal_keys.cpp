/*
 * Builds the key decoder's configuration from terminfo strings looked up by name, the erase byte
 * the tty is set to now, and the locale.
 */
#include "platform/posix/terminal_keys.h"

#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "core/platform.h"
#include "terminal/terminfo_keys.h"

namespace vorsk {

namespace {
std::optional<std::uint8_t> ttyEraseByte(int ttyFd) {
    termios modes{};
    // Fails when ttyFd is -1 or no terminal: then no erase byte is known.
    if (tcgetattr(ttyFd, &modes) != 0) return std::nullopt;
    const cc_t erase = modes.c_cc[VERASE];
    // The value that marks erase as switched off is not a byte some key sends.
    if (erase == _POSIX_VDISABLE) return std::nullopt;
    return static_cast<std::uint8_t>(erase);
}
}  // namespace

KeyDecoderConfig keyConfigFromTerminfo(const TerminfoEntry& terminfo, int ttyFd,
                                       bool keypadTransmit) {
    const CapabilityLookup lookup = [&terminfo](const char* name) { return terminfo.string(name); };
    return keyConfigFromCapabilities(lookup, ttyEraseByte(ttyFd), localeIsUtf8(), keypadTransmit);
}

}  // namespace vorsk
