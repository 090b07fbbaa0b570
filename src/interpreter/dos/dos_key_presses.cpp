#include "interpreter/dos/dos_key_presses.h"

#include <array>
#include <optional>
#include <string_view>

namespace vorsk::cmd {
namespace {

enum class Modifier { None, Shift, Ctrl, Alt };

// SDL 1.2's numbers for the modifiers.
constexpr std::uint16_t kLeftShift = 304;
constexpr std::uint16_t kLeftCtrl = 306;
constexpr std::uint16_t kLeftAlt = 308;
constexpr std::array<NamedKey, 3> kModifierKeys = {{
    {"lshift", kLeftShift},
    {"lctrl", kLeftCtrl},
    {"lalt", kLeftAlt},
}};

// A key by its scan code (the make code of a PC keyboard): its SDL number,
// the characters it gives alone and with Shift (0: none), and its name in
// the emulator's key map.
struct PhysicalKey {
    std::uint8_t scan;
    std::uint16_t key;
    char plain;
    char shifted;
    std::string_view name;
};
constexpr std::array<PhysicalKey, 72> kKeys = {{
    {0x01, 27, 0x1B, 0x1B, "esc"},
    {0x02, '1', '1', '!', "1"},
    {0x03, '2', '2', '@', "2"},
    {0x04, '3', '3', '#', "3"},
    {0x05, '4', '4', '$', "4"},
    {0x06, '5', '5', '%', "5"},
    {0x07, '6', '6', '^', "6"},
    {0x08, '7', '7', '&', "7"},
    {0x09, '8', '8', '*', "8"},
    {0x0A, '9', '9', '(', "9"},
    {0x0B, '0', '0', ')', "0"},
    {0x0C, '-', '-', '_', "minus"},
    {0x0D, '=', '=', '+', "equals"},
    {0x0E, 8, 0x08, 0x08, "bspace"},
    {0x0F, 9, '\t', 0, "tab"},
    {0x10, 'q', 'q', 'Q', "q"},
    {0x11, 'w', 'w', 'W', "w"},
    {0x12, 'e', 'e', 'E', "e"},
    {0x13, 'r', 'r', 'R', "r"},
    {0x14, 't', 't', 'T', "t"},
    {0x15, 'y', 'y', 'Y', "y"},
    {0x16, 'u', 'u', 'U', "u"},
    {0x17, 'i', 'i', 'I', "i"},
    {0x18, 'o', 'o', 'O', "o"},
    {0x19, 'p', 'p', 'P', "p"},
    {0x1C, 13, '\r', '\r', "enter"},
    {0x1E, 'a', 'a', 'A', "a"},
    {0x1F, 's', 's', 'S', "s"},
    {0x20, 'd', 'd', 'D', "d"},
    {0x21, 'f', 'f', 'F', "f"},
    {0x22, 'g', 'g', 'G', "g"},
    {0x23, 'h', 'h', 'H', "h"},
    {0x24, 'j', 'j', 'J', "j"},
    {0x25, 'k', 'k', 'K', "k"},
    {0x26, 'l', 'l', 'L', "l"},
    {0x27, ';', ';', ':', "semicolon"},
    {0x28, '\'', '\'', '"', "quote"},
    {0x29, '`', '`', '~', "grave"},
    {0x2B, '\\', '\\', '|', "backslash"},
    {0x2C, 'z', 'z', 'Z', "z"},
    {0x2D, 'x', 'x', 'X', "x"},
    {0x2E, 'c', 'c', 'C', "c"},
    {0x2F, 'v', 'v', 'V', "v"},
    {0x30, 'b', 'b', 'B', "b"},
    {0x31, 'n', 'n', 'N', "n"},
    {0x32, 'm', 'm', 'M', "m"},
    {0x33, ',', ',', '<', "comma"},
    {0x34, '.', '.', '>', "period"},
    {0x35, '/', '/', '?', "slash"},
    {0x39, ' ', ' ', ' ', "space"},
    {0x47, 278, 0, 0, "home"},
    {0x48, 273, 0, 0, "up"},
    {0x49, 280, 0, 0, "pageup"},
    {0x4B, 276, 0, 0, "left"},
    {0x4D, 275, 0, 0, "right"},
    {0x4F, 279, 0, 0, "end"},
    {0x50, 274, 0, 0, "down"},
    {0x51, 281, 0, 0, "pagedown"},
    {0x52, 277, 0, 0, "insert"},
    {0x53, 127, 0, 0, "delete"},
    {0x57, 292, 0, 0, "f11"},
    {0x3B, 282, 0, 0, "f1"},
    {0x3C, 283, 0, 0, "f2"},
    {0x3D, 284, 0, 0, "f3"},
    {0x3E, 285, 0, 0, "f4"},
    {0x3F, 286, 0, 0, "f5"},
    {0x40, 287, 0, 0, "f6"},
    {0x41, 288, 0, 0, "f7"},
    {0x42, 289, 0, 0, "f8"},
    {0x43, 290, 0, 0, "f9"},
    {0x44, 291, 0, 0, "f10"},
    {0x58, 293, 0, 0, "f12"},
}};

// Scan codes the BIOS gives a key only with a modifier held: Shift, Ctrl
// and Alt with F1-F10 and the cursor keys, Alt with the digit row.
struct ModifiedCode {
    std::uint8_t first;
    std::uint8_t last;
    std::uint8_t baseScan;  // of the first
    Modifier modifier;
};
constexpr std::array<ModifiedCode, 31> kModified = {{
    {0x54, 0x5D, 0x3B, Modifier::Shift}, {0x5E, 0x67, 0x3B, Modifier::Ctrl},
    {0x68, 0x71, 0x3B, Modifier::Alt},   {0x85, 0x85, 0x57, Modifier::None},
    {0x86, 0x86, 0x58, Modifier::None},  {0x87, 0x87, 0x57, Modifier::Shift},
    {0x88, 0x88, 0x58, Modifier::Shift}, {0x89, 0x89, 0x57, Modifier::Ctrl},
    {0x8A, 0x8A, 0x58, Modifier::Ctrl},  {0x8B, 0x8B, 0x57, Modifier::Alt},
    {0x8C, 0x8C, 0x58, Modifier::Alt},   {0x73, 0x73, 0x4B, Modifier::Ctrl},
    {0x74, 0x74, 0x4D, Modifier::Ctrl},  {0x75, 0x75, 0x4F, Modifier::Ctrl},
    {0x76, 0x76, 0x51, Modifier::Ctrl},  {0x77, 0x77, 0x47, Modifier::Ctrl},
    {0x84, 0x84, 0x49, Modifier::Ctrl},  {0x8D, 0x8D, 0x48, Modifier::Ctrl},
    {0x91, 0x91, 0x50, Modifier::Ctrl},  {0x92, 0x92, 0x52, Modifier::Ctrl},
    {0x93, 0x93, 0x53, Modifier::Ctrl},  {0x94, 0x94, 0x0F, Modifier::Ctrl},
    {0x78, 0x83, 0x02, Modifier::Alt},   {0x97, 0x97, 0x47, Modifier::Alt},
    {0x98, 0x98, 0x48, Modifier::Alt},   {0x99, 0x99, 0x49, Modifier::Alt},
    {0x9B, 0x9B, 0x4B, Modifier::Alt},   {0x9D, 0x9D, 0x4D, Modifier::Alt},
    {0x9F, 0x9F, 0x4F, Modifier::Alt},   {0xA0, 0xA3, 0x50, Modifier::Alt},
    {0xA5, 0xA5, 0x0F, Modifier::Alt},
}};

std::optional<PhysicalKey> physical(std::uint8_t scan) {
    for (const PhysicalKey& key : kKeys)
        if (key.scan == scan) return key;
    return std::nullopt;
}

struct Pressed {
    std::uint8_t scan;
    Modifier modifier;
};

// The key and modifier of a scan code that only comes with one.
std::optional<Pressed> modified(std::uint8_t scan) {
    for (const ModifiedCode& code : kModified) {
        if (scan < code.first || scan > code.last) continue;
        return Pressed{static_cast<std::uint8_t>(code.baseScan + scan - code.first), code.modifier};
    }
    return std::nullopt;
}

// Which modifier makes `key` give `ascii` (0 or E0h: none, as an extended key).
std::optional<Modifier> modifierFor(const PhysicalKey& key, std::uint8_t ascii) {
    const auto plain = static_cast<std::uint8_t>(key.plain);
    const auto shifted = static_cast<std::uint8_t>(key.shifted);
    if (ascii == 0x00 || ascii == 0xE0) {
        if (key.plain == 0) return Modifier::None;  // a cursor or function key
        if (key.scan == 0x0F) return Modifier::Shift;
        return Modifier::Alt;
    }
    if (ascii == plain) return Modifier::None;
    if (ascii == shifted) return Modifier::Shift;
    const bool letter = key.plain >= 'a' && key.plain <= 'z';
    if (letter && ascii == plain - 'a' + 1) return Modifier::Ctrl;
    if (key.scan == 0x1C && ascii == '\n') return Modifier::Ctrl;
    if (key.scan == 0x0E && ascii == 0x7F) return Modifier::Ctrl;
    return std::nullopt;
}

std::uint16_t modifierKey(Modifier modifier) {
    switch (modifier) {
        case Modifier::Shift: return kLeftShift;
        case Modifier::Ctrl: return kLeftCtrl;
        case Modifier::Alt: return kLeftAlt;
        case Modifier::None: break;
    }
    return 0;
}

}  // namespace

std::vector<KeyPress> pressesFor(DosKey key) {
    std::optional<Pressed> pressed = modified(key.scan);
    if (!pressed) {
        const std::optional<PhysicalKey> alone = physical(key.scan);
        if (!alone) return {};
        const std::optional<Modifier> modifier = modifierFor(*alone, key.ascii);
        if (!modifier) return {};
        pressed = Pressed{key.scan, *modifier};
    }
    const std::optional<PhysicalKey> target = physical(pressed->scan);
    if (!target) return {};
    std::vector<KeyPress> presses;
    const std::uint16_t held = modifierKey(pressed->modifier);
    if (held != 0) presses.push_back({held, true});
    presses.push_back({target->key, true});
    presses.push_back({target->key, false});
    if (held != 0) presses.push_back({held, false});
    return presses;
}

std::vector<NamedKey> pressableKeys() {
    std::vector<NamedKey> keys(kModifierKeys.begin(), kModifierKeys.end());
    for (const PhysicalKey& key : kKeys) keys.push_back({key.name, key.key});
    return keys;
}

}  // namespace vorsk::cmd
