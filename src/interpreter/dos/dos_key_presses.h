#pragma once
// What to press on the emulator's keyboard for a key as the BIOS gives it
// (character and scan code): the key with the scan code, and Shift, Ctrl
// or Alt around it as the character says, in the numbers of the emulator's
// SDL 1.2 keys. Pure.
#include <cstdint>
#include <string_view>
#include <vector>

#include "interpreter/dos/dos_keys.h"

namespace vorsk::cmd {

struct KeyPress {
    std::uint16_t key = 0;  // SDL 1.2's number of the key
    bool down = true;
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// Presses and releases in order; empty when no key of a US keyboard gives
// these codes (a character typed with Alt and the keypad, say).
std::vector<KeyPress> pressesFor(DosKey key);

// Every key pressesFor ever presses, with the emulator's name for it.
struct NamedKey {
    std::string_view name;
    std::uint16_t key = 0;
};
std::vector<NamedKey> pressableKeys();

}  // namespace vorsk::cmd
