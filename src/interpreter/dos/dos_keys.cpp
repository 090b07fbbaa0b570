#include "interpreter/dos/dos_keys.h"

#include <array>

#include "base/cp437.h"

namespace vorsk::cmd {
namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kDelete = 0x7F;

// Scan codes of a US keyboard, by the key's unshifted and shifted characters.
struct KeyRow {
    std::string_view plain;
    std::string_view shifted;
    std::uint8_t firstScan;
};
constexpr std::array<KeyRow, 4> kRows = {{
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
}};

struct Named {
    std::uint8_t ascii;
    std::uint8_t scan;
};
constexpr Named kSpace = {' ', 0x39};
constexpr Named kTab = {'\t', 0x0F};
constexpr Named kEnterKey = {kEnter, 0x1C};
constexpr Named kBackspaceKey = {kBackspace, 0x0E};
constexpr Named kEscapeKey = {kEscape, 0x01};

// The final byte of ESC [ x or ESC O x to the extended key's scan code.
struct Movement {
    char final;
    std::uint8_t scan;
};
constexpr std::array<Movement, 6> kMovements = {{
    {'A', 0x48},
    {'B', 0x50},
    {'C', 0x4D},
    {'D', 0x4B},
    {'H', 0x47},
    {'F', 0x4F},
}};
// ESC [ n ~
struct Numbered {
    int number;
    std::uint8_t scan;
};
constexpr std::array<Numbered, 6> kNumbered = {{
    {1, 0x47},
    {2, 0x52},
    {3, 0x53},
    {4, 0x4F},
    {5, 0x49},
    {6, 0x51},
}};

std::uint8_t scanOf(std::uint8_t ascii) {
    for (const KeyRow& row : kRows) {
        for (const std::string_view keys : {row.plain, row.shifted}) {
            const std::size_t at = keys.find(static_cast<char>(ascii));
            if (at != std::string_view::npos) return static_cast<std::uint8_t>(row.firstScan + at);
        }
    }
    return 0;
}

DosKey fromNamed(Named named) { return {named.ascii, named.scan}; }

// A control character as Ctrl and a letter gives it: its letter's scan code.
DosKey control(std::uint8_t byte) {
    switch (byte) {
        case '\t': return fromNamed(kTab);
        case kEnter:
        case '\n': return fromNamed(kEnterKey);
        case kBackspace:
        case kDelete: return fromNamed(kBackspaceKey);
        case kEscape: return fromNamed(kEscapeKey);
        default: return {byte, scanOf(static_cast<std::uint8_t>(byte + 'a' - 1))};
    }
}

// ESC [ ... or ESC O x; bytes[0] is ESC and bytes[1] '[' or 'O'.
TypedKey escapeSequence(std::string_view bytes) {
    std::size_t at = 2;
    int number = 0;
    while (at < bytes.size() && ((bytes[at] >= '0' && bytes[at] <= '9') || bytes[at] == ';')) {
        if (bytes[at] != ';') number = number * 10 + (bytes[at] - '0');
        ++at;
    }
    if (at >= bytes.size()) return {std::nullopt, 0};
    const char final = bytes[at];
    const TypedKey none{std::nullopt, at + 1};
    if (final == '~') {
        for (const Numbered& key : kNumbered)
            if (key.number == number) return {DosKey{0, key.scan}, at + 1};
        return none;
    }
    for (const Movement& key : kMovements)
        if (key.final == final) return {DosKey{0, key.scan}, at + 1};
    return none;
}

// A UTF-8 character as its code page code, or nothing.
TypedKey utf8Character(std::string_view bytes) {
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1) return {std::nullopt, 1};
    if (bytes.size() < length) return {std::nullopt, 0};
    char32_t point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(bytes[i]);
        if ((next & 0xC0) != 0x80) return {std::nullopt, i};
        point = (point << 6) | (next & 0x3F);
    }
    const auto code = unicodeToCp437(point);
    if (!code) return {std::nullopt, length};
    return {DosKey{*code, 0}, length};
}

// Control codes that are not Ctrl with a letter: the key that gives each.
struct ControlKey {
    std::uint8_t code;
    std::uint8_t scan;
};
constexpr std::array<ControlKey, 10> kControlKeys = {{
    {0x00, 0x03},        // Ctrl+2
    {kBackspace, 0x0E},  // Backspace
    {'\t', 0x0F},        // Tab
    {'\n', 0x1C},        // Ctrl+Enter
    {kEnter, 0x1C},      // Enter
    {kEscape, 0x01},     // Esc
    {0x1C, 0x2B},        // Ctrl+Backslash
    {0x1D, 0x1B},        // Ctrl+]
    {0x1E, 0x07},        // Ctrl+6
    {0x1F, 0x0C},        // Ctrl+minus
}};

DosKey biosCharacter(std::uint8_t code) {
    for (const ControlKey& key : kControlKeys)
        if (key.code == code) return {code, key.scan};
    if (code == kDelete) return {code, kBackspaceKey.scan};  // Ctrl+Backspace
    if (code < ' ') return {code, scanOf(static_cast<std::uint8_t>(code + 'a' - 1))};
    if (code == ' ') return fromNamed(kSpace);
    // Beyond ASCII a PC types a character with Alt and keypad digits: no scan code.
    return {code, scanOf(code)};
}

}  // namespace

std::optional<DosKey> biosKeyFor(Key key) {
    switch (key.kind) {
        case KeyKind::Character: return biosCharacter(key.code);
        case KeyKind::Extended: return DosKey{0, key.scan};
        case KeyKind::Nothing:
        case KeyKind::Beyond:
        case KeyKind::Unreported: break;
    }
    return std::nullopt;
}

TypedKey firstKey(std::string_view bytes, bool complete) {
    if (bytes.empty()) return {};
    const auto byte = static_cast<std::uint8_t>(bytes[0]);
    if (byte == kEscape) {
        if (bytes.size() >= 2 && (bytes[1] == '[' || bytes[1] == 'O')) {
            const TypedKey sequence = escapeSequence(bytes);
            if (sequence.used > 0 || !complete) return sequence;
        } else if (bytes.size() < 2 && !complete) {
            return {};
        }
        return {control(byte), 1};
    }
    if (byte < ' ' || byte == kDelete) return {control(byte), 1};
    if (byte == ' ') return {fromNamed(kSpace), 1};
    if (byte < 0x80) return {DosKey{byte, scanOf(byte)}, 1};
    const TypedKey character = utf8Character(bytes);
    if (character.used == 0 && complete) return {std::nullopt, bytes.size()};
    return character;
}

}  // namespace vorsk::cmd
