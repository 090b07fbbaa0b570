#pragma once
// The key model: a character code 1-255, or code 0 with a scan code for an
// extended key. A byte read from redirected standard input is a plain
// character whatever its value, 0 included. Two more kinds of key press read
// as nothing but still count as presses: a key that has no code at all
// (Alt+Enter, keypad 5 without NumLock), and typed text that the code page
// lacks, which a prompt keeps as typed. A modifier pressed alone never
// reaches the key reads at all; it only ends a pause.
#include <cstdint>
#include <string>

#include "base/typed_text.h"

namespace vorsk {

enum class KeyKind : std::uint8_t { Character, Extended, Nothing, Beyond, Unreported };

// How a key came with an ESC byte in one read that made no key sequence:
// the Alt key it stands for (`Leads`), and the keys of the bytes after the
// ESC, read on their own (`Follows`). A prompt reads the first as Esc and
// the others as themselves, as the same bytes typed fast would be; every
// other key read takes the Alt key and drops the rest.
enum class EscPart : std::uint8_t { None, Leads, Follows };

struct Key {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    KeyKind kind = KeyKind::Character;
    EscPart esc = EscPart::None;  // not part of the key's identity
    // Beyond: the typed text element (a character the code page lacks, or
    // kUnkept for bytes that made none).
    char32_t typed = 0;

    static constexpr Key character(std::uint8_t c) { return Key{c, 0, KeyKind::Character}; }
    static constexpr Key extendedKey(std::uint8_t s) { return Key{0, s, KeyKind::Extended}; }
    static constexpr Key nothing() { return Key{0, 0, KeyKind::Nothing}; }
    static constexpr Key beyond(char32_t typed) {
        return Key{0, 0, KeyKind::Beyond, EscPart::None, typed};
    }
    static constexpr Key unkept() { return beyond(kUnkept); }
    // A key going down that the key reads never see (Shift, Ctrl or Alt
    // alone, on a keyboard that tells of them): it only ends a pause.
    static constexpr Key unreported() { return Key{0, 0, KeyKind::Unreported}; }

    constexpr bool extended() const { return kind == KeyKind::Extended; }

    // The key as the key reads return it: one character, 0 and the scan
    // code, or nothing.
    std::string text() const {
        switch (kind) {
            case KeyKind::Character: return std::string(1, static_cast<char>(code));
            case KeyKind::Extended: return std::string{'\0', static_cast<char>(scan)};
            case KeyKind::Nothing:
            case KeyKind::Beyond:
            case KeyKind::Unreported: break;
        }
        return {};
    }
    friend constexpr bool operator==(const Key& a, const Key& b) {
        return a.code == b.code && a.scan == b.scan && a.kind == b.kind && a.typed == b.typed;
    }
};

// Scan codes of the extended keys that the key reads report.
namespace scan {
// Ctrl+Break: the key without a character, code 0 and scan code 0.
inline constexpr std::uint8_t CtrlBreak = 0;
inline constexpr std::uint8_t CtrlTwo = 3;
inline constexpr std::uint8_t ShiftTab = 15;
inline constexpr std::uint8_t F1 = 59;  // F1-F10: 59-68
inline constexpr std::uint8_t F11 = 133, F12 = 134;
inline constexpr std::uint8_t ShiftF1 = 84;  // 84-93
inline constexpr std::uint8_t CtrlF1 = 94;   // 94-103
inline constexpr std::uint8_t AltF1 = 104;   // 104-113
inline constexpr std::uint8_t ShiftF11 = 135, ShiftF12 = 136, CtrlF11 = 137, CtrlF12 = 138,
                              AltF11 = 139, AltF12 = 140;
inline constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79,
                              Down = 80, PgDn = 81, Ins = 82, Del = 83;
inline constexpr std::uint8_t CtrlPrtSc = 114, CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117,
                              CtrlPgDn = 118, CtrlHome = 119, CtrlPgUp = 132;
inline constexpr std::uint8_t AltOne = 120;  // Alt+1..9, 0, minus, equals: 120-131
}  // namespace scan

}  // namespace vorsk
