#pragma once
// What this terminal sends for its keys, as the decoder needs it: the
// terminfo key capabilities, the tty's erase character and whether the
// locale speaks UTF-8.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "terminal/key_decoder.h"

namespace vorsk {

// Uses the terminfo entry already set up, or sets one up for TERM on ttyFd.
// Without a terminfo entry only the built-in sequences are known.
// keypadTransmit: the program puts the terminal in keypad-transmit mode.
KeyDecoderConfig keyConfigFromTerminfo(int ttyFd, bool keypadTransmit);

// A string capability by name; null when the terminal has none.
using CapabilityLookup = std::function<const char*(const char* name)>;

// The configuration from looked-up capabilities, the tty's erase character
// (none when disabled or unknown), the locale's UTF-8-ness and whether the
// terminal is put in keypad-transmit mode.
KeyDecoderConfig keyConfigFromCapabilities(const CapabilityLookup& capability,
                                           std::optional<std::uint8_t> ttyErase, bool utf8,
                                           bool keypadTransmit);

// Whether a character set name (nl_langinfo(CODESET)) means UTF-8.

}  // namespace vorsk
