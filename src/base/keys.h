#pragma once
// The key model: a character code 1-255, or code 0 with a scan code for an
// extended key. A byte read from redirected standard input is a plain
// character whatever its value, 0 included.
#include <cstdint>
#include <string>

namespace vorsk {

struct Key {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    bool extended = false;

    static constexpr Key character(std::uint8_t c) { return Key{c, 0, false}; }
    static constexpr Key extendedKey(std::uint8_t s) { return Key{0, s, true}; }
    // A key going down that the key reads report as nothing (Shift, Ctrl or
    // Alt alone, on a keyboard that tells of them): it only ends a pause.
    static constexpr Key unreported() { return Key{0, 0xFF, true}; }

    // The key as the key reads return it: one character, or 0 and the scan code.
    std::string text() const {
        return extended ? std::string{'\0', static_cast<char>(scan)}
                        : std::string(1, static_cast<char>(code));
    }
    friend bool operator==(const Key&, const Key&) = default;
};

// Scan codes of the extended keys that the key reads report.
namespace scan {
// Ctrl+Break: the key without a character, code 0 and scan code 0.
inline constexpr std::uint8_t CtrlBreak = 0;
inline constexpr std::uint8_t CtrlTwo = 3;
inline constexpr std::uint8_t ShiftTab = 15;
inline constexpr std::uint8_t F1 = 59;   // F1-F10: 59-68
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
