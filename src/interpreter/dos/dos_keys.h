#pragma once
// Keys typed at a terminal as a PC keyboard gives them to a DOS program:
// an ASCII code and a scan code, as the BIOS keyboard buffer holds them,
// read by the program's own key decoder. Pure.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/keys.h"
#include "terminal/key_decoder.h"

namespace vorsk::cmd {

struct DosKey {
    std::uint8_t ascii = 0;
    std::uint8_t scan = 0;
    friend bool operator==(const DosKey&, const DosKey&) = default;
};

// The codes the BIOS keyboard service gives a DOS program for a key of the
// key model, as a PC keyboard with a US layout produces them: the character
// code and the scan code of the key pressed (0 and the key's scan code for
// an extended key). Nothing for a key that has no code.
std::optional<DosKey> biosKeyFor(Key key);

struct TypedKeys {
    std::vector<DosKey> keys;  // none for bytes that stand for no PC key
    std::size_t used = 0;      // bytes taken from the front; 0: more are needed
};

// The first keys that the decoder (`config`) finds in `bytes`, usually one,
// with the BIOS codes of those that have them. A sequence or a character
// cut short needs more bytes until no byte has followed for the ESC delay
// (`delayPassed`): then a lone Esc is the Esc key, as at the program's own
// prompts. ESC with bytes that make no key sequence is the Alt key they
// stand for (Alt+X, never Esc and then x).
TypedKeys firstKeys(std::string_view bytes, bool delayPassed, const KeyDecoderConfig& config);

}  // namespace vorsk::cmd
