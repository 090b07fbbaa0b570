#pragma once
// Keys typed at a terminal as a PC keyboard gives them to a DOS program:
// an ASCII code and a scan code, as the BIOS keyboard buffer holds them.
// Pure.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/keys.h"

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

struct TypedKey {
    std::optional<DosKey> key;  // none for bytes that stand for no PC key
    std::size_t used = 0;       // bytes taken from the front; 0: more are needed
};

// The first key in `bytes`. An escape sequence or a UTF-8 character cut
// short needs more bytes unless `complete` says none will follow soon, in
// which case a lone Esc is the Esc key.
TypedKey firstKey(std::string_view bytes, bool complete);

}  // namespace vorsk::cmd
