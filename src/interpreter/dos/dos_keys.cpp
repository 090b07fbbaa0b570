#include "interpreter/dos/dos_keys.h"

#include <array>

namespace vorsk::cmd {
namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::uint8_t kSpaceScan = 0x39;
constexpr std::uint8_t kBackspaceScan = 0x0E;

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

std::uint8_t scanOf(std::uint8_t ascii) {
    for (const KeyRow& row : kRows) {
        for (const std::string_view keys : {row.plain, row.shifted}) {
            const std::size_t at = keys.find(static_cast<char>(ascii));
            if (at != std::string_view::npos) return static_cast<std::uint8_t>(row.firstScan + at);
        }
    }
    return 0;
}

// Control codes that are not Ctrl with a letter: the key that gives each.
struct ControlKey {
    std::uint8_t code;
    std::uint8_t scan;
};
constexpr std::array<ControlKey, 10> kControlKeys = {{
    {0x00, 0x03},                  // Ctrl+2
    {kBackspace, kBackspaceScan},  // Backspace
    {'\t', 0x0F},                  // Tab
    {'\n', 0x1C},                  // Ctrl+Enter
    {kEnter, 0x1C},                // Enter
    {kEscape, 0x01},               // Esc
    {0x1C, 0x2B},                  // Ctrl+Backslash
    {0x1D, 0x1B},                  // Ctrl+]
    {0x1E, 0x07},                  // Ctrl+6
    {0x1F, 0x0C},                  // Ctrl+minus
}};

DosKey biosCharacter(std::uint8_t code) {
    for (const ControlKey& key : kControlKeys)
        if (key.code == code) return {code, key.scan};
    if (code == kDelete) return {code, kBackspaceScan};  // Ctrl+Backspace
    if (code < ' ') return {code, scanOf(static_cast<std::uint8_t>(code + 'a' - 1))};
    if (code == ' ') return {code, kSpaceScan};
    // Beyond ASCII a PC types a character with Alt and keypad digits: no scan code.
    return {code, scanOf(code)};
}

// The DOS codes of decoded keys; the keys of the bytes an Esc came with are
// part of the Alt key it stands for.
TypedKeys typedKeys(const std::vector<Key>& keys, std::size_t used) {
    TypedKeys typed{{}, used};
    for (const Key& key : keys) {
        if (key.esc == EscPart::Follows) continue;
        if (const std::optional<DosKey> bios = biosKeyFor(key)) typed.keys.push_back(*bios);
    }
    return typed;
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

// Byte by byte, so that the keys found first and the bytes they took are
// known; bytes the decoder still holds belong to what comes after them.
TypedKeys firstKeys(std::string_view bytes, bool delayPassed, const KeyDecoderConfig& config) {
    KeyDecoder decoder(config);
    std::vector<Key> keys;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        decoder.feed(bytes.substr(i, 1), keys);
        if (!keys.empty()) return typedKeys(keys, i + 1 - decoder.pendingBytes());
    }
    if (decoder.hasPending() && !delayPassed) return {};
    decoder.flushPending(keys);
    return typedKeys(keys, bytes.size());
}

}  // namespace vorsk::cmd
