#pragma once
// What a terminal sends for its keys, from its terminfo key capabilities,
// the tty's erase character and whether the locale speaks UTF-8, as the
// key decoder needs it. Pure: the port reads the terminfo entry.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace vorsk {

// A string capability by name; null when the terminal has none.
using CapabilityLookup = std::function<const char*(const char* name)>;

// The names of every string capability the configuration looks up.
std::vector<std::string> keyCapabilityNames();

// The configuration from looked-up capabilities, the tty's erase character
// (none when disabled or unknown), the locale's UTF-8-ness and whether the
// terminal is put in keypad-transmit mode.
KeyDecoderConfig keyConfigFromCapabilities(const CapabilityLookup& capability,
                                           std::optional<std::uint8_t> ttyErase, bool utf8,
                                           bool keypadTransmit);

}  // namespace vorsk
