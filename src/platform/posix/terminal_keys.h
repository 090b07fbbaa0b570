#pragma once
// What the operator's terminal sends for its keys: its terminfo key
// strings, the tty's erase character and the locale's character set.
#include "platform/posix/terminfo_reader.h"
#include "terminal/key_decoder.h"

namespace vorsk {

// Without terminfo key strings only the built-in sequences are known.
// keypadTransmit: the program puts the terminal in keypad-transmit mode.
KeyDecoderConfig keyConfigFromTerminfo(const TerminfoEntry& terminfo, int ttyFd,
                                       bool keypadTransmit);

}  // namespace vorsk
