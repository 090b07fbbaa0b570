#pragma once
// Key sequences written as text for tables of cases: a plain character types
// itself, <Name> is a named key ("<Left>", "<^A>" for Ctrl+A, "<Lt>" for a
// typed '<').
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/keys.h"

namespace vorsk::testing {

struct NamedKey {
    std::string_view name;
    Key key;
};

inline constexpr Key ctrl(char letter) {
    return Key::character(static_cast<std::uint8_t>(letter - 'A' + 1));
}

// A table laid out by hand, several entries a line.
// clang-format off
inline constexpr NamedKey kNamedKeys[] = {
    {"Enter", Key::character(13)},   {"Esc", Key::character(27)},
    {"BS", Key::character(8)},       {"Tab", Key::character(9)},
    {"^\\", Key::character(28)},     {"^]", Key::character(29)},
    {"^6", Key::character(30)},      {"^-", Key::character(31)},
    {"^BS", Key::character(127)},    {"NUL", Key::character(0)},
    {"Lt", Key::character('<')},
    {"^A", ctrl('A')}, {"^B", ctrl('B')}, {"^C", ctrl('C')}, {"^D", ctrl('D')},
    {"^E", ctrl('E')}, {"^F", ctrl('F')}, {"^G", ctrl('G')}, {"^H", ctrl('H')},
    {"^I", ctrl('I')}, {"^J", ctrl('J')}, {"^K", ctrl('K')}, {"^L", ctrl('L')},
    {"^M", ctrl('M')}, {"^N", ctrl('N')}, {"^O", ctrl('O')}, {"^P", ctrl('P')},
    {"^Q", ctrl('Q')}, {"^R", ctrl('R')}, {"^S", ctrl('S')}, {"^T", ctrl('T')},
    {"^U", ctrl('U')}, {"^V", ctrl('V')}, {"^W", ctrl('W')}, {"^X", ctrl('X')},
    {"^Y", ctrl('Y')}, {"^Z", ctrl('Z')},
    {"Home", Key::extendedKey(scan::Home)},         {"Up", Key::extendedKey(scan::Up)},
    {"PgUp", Key::extendedKey(scan::PgUp)},         {"Left", Key::extendedKey(scan::Left)},
    {"Right", Key::extendedKey(scan::Right)},       {"End", Key::extendedKey(scan::End)},
    {"Down", Key::extendedKey(scan::Down)},         {"PgDn", Key::extendedKey(scan::PgDn)},
    {"Ins", Key::extendedKey(scan::Ins)},           {"Del", Key::extendedKey(scan::Del)},
    {"CtrlLeft", Key::extendedKey(scan::CtrlLeft)}, {"CtrlRight", Key::extendedKey(scan::CtrlRight)},
    {"CtrlEnd", Key::extendedKey(scan::CtrlEnd)},   {"CtrlHome", Key::extendedKey(scan::CtrlHome)},
    {"CtrlPgUp", Key::extendedKey(scan::CtrlPgUp)}, {"CtrlPgDn", Key::extendedKey(scan::CtrlPgDn)},
    {"CtrlPrtSc", Key::extendedKey(scan::CtrlPrtSc)},
    {"ShiftTab", Key::extendedKey(scan::ShiftTab)}, {"CtrlTwo", Key::extendedKey(scan::CtrlTwo)},
    {"CtrlBreak", Key::extendedKey(scan::CtrlBreak)},
    {"F1", Key::extendedKey(scan::F1)},             {"F10", Key::extendedKey(scan::F1 + 9)},
    {"F11", Key::extendedKey(scan::F11)},           {"F12", Key::extendedKey(scan::F12)},
    {"ShiftF1", Key::extendedKey(scan::ShiftF1)},   {"CtrlF5", Key::extendedKey(scan::CtrlF1 + 4)},
    {"AltF10", Key::extendedKey(scan::AltF1 + 9)},  {"ShiftF11", Key::extendedKey(scan::ShiftF11)},
    {"CtrlF12", Key::extendedKey(scan::CtrlF12)},   {"AltF12", Key::extendedKey(scan::AltF12)},
    {"AltQ", Key::extendedKey(16)},  {"AltP", Key::extendedKey(25)},
    {"AltA", Key::extendedKey(30)},  {"AltL", Key::extendedKey(38)},
    {"AltZ", Key::extendedKey(44)},  {"AltM", Key::extendedKey(50)},
    {"AltG", Key::extendedKey(34)},
    {"Alt1", Key::extendedKey(scan::AltOne)},       {"Alt0", Key::extendedKey(scan::AltOne + 9)},
    {"AltMinus", Key::extendedKey(scan::AltOne + 10)},
    {"AltEquals", Key::extendedKey(scan::AltOne + 11)},
    // Extended keys that have no meaning at a prompt.
    {"AltEnter", Key::extendedKey(28)}, {"Keypad5", Key::extendedKey(76)},
    {"AltBS", Key::extendedKey(14)},    {"CtrlUp", Key::extendedKey(141)},
    // A key a terminal sends that has no code; typed characters the code
    // page lacks (a Cyrillic letter, a CJK one, a combining acute, the euro
    // sign), and bytes that made no character.
    {"Nothing", Key::nothing()},
    {"Ya", Key::beyond(typedBeyond(0x044F))},    {"Yu", Key::beyond(typedBeyond(0x904A))},
    {"Acute", Key::beyond(typedBeyond(0x0301))}, {"Euro", Key::beyond(typedBeyond(0x20AC))},
    {"Unkept", Key::unkept()},
};
// clang-format on

inline Key namedKey(std::string_view name) {
    for (const auto& entry : kNamedKeys)
        if (entry.name == name) return entry.key;
    throw std::invalid_argument("unknown key name <" + std::string(name) + ">");
}

inline std::vector<Key> keyScript(std::string_view script) {
    std::vector<Key> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '<') {
            keys.push_back(Key::character(static_cast<std::uint8_t>(script[i])));
            continue;
        }
        const std::size_t close = script.find('>', i + 2);
        if (close == std::string_view::npos) throw std::invalid_argument("unclosed <");
        keys.push_back(namedKey(script.substr(i + 1, close - i - 1)));
        i = close;
    }
    return keys;
}

}  // namespace vorsk::testing
