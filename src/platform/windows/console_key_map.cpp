#include "platform/windows/console_key_map.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/cp437.h"

namespace vorsk {

namespace {
constexpr DWORD kShift = SHIFT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr std::uint8_t kNone = 0xFF;  // no key in that column of a table
constexpr wchar_t kHighSurrogateFirst = 0xD800, kHighSurrogateLast = 0xDBFF;
constexpr wchar_t kLowSurrogateFirst = 0xDC00, kLowSurrogateLast = 0xDFFF;
constexpr std::uint8_t kDelete = 127;

enum Form : std::size_t { Plain, Shifted, Ctrl, Alt };

// Keys whose forms are all extended keys: plain, Shift, Ctrl, Alt.
struct ExtendedKeyForms {
    WORD virtualKey;
    std::array<std::uint8_t, 4> scans;
};

// A table laid out by hand, several entries a line.
// clang-format off
constexpr ExtendedKeyForms kExtendedKeys[] = {
    {VK_F1, {59, 84, 94, 104}},   {VK_F2, {60, 85, 95, 105}},   {VK_F3, {61, 86, 96, 106}},
    {VK_F4, {62, 87, 97, 107}},   {VK_F5, {63, 88, 98, 108}},   {VK_F6, {64, 89, 99, 109}},
    {VK_F7, {65, 90, 100, 110}},  {VK_F8, {66, 91, 101, 111}},  {VK_F9, {67, 92, 102, 112}},
    {VK_F10, {68, 93, 103, 113}}, {VK_F11, {133, 135, 137, 139}}, {VK_F12, {134, 136, 138, 140}},
    // The cursor block: Shift changes nothing, and the keypad keys without
    // NumLock give the same codes as the grey keys.
    {VK_HOME, {71, 71, 119, kNone}},   {VK_UP, {72, 72, kNone, kNone}},
    {VK_PRIOR, {73, 73, 132, kNone}},  {VK_LEFT, {75, 75, 115, kNone}},
    {VK_RIGHT, {77, 77, 116, kNone}},  {VK_END, {79, 79, 117, kNone}},
    {VK_DOWN, {80, 80, kNone, kNone}}, {VK_NEXT, {81, 81, 118, kNone}},
    {VK_INSERT, {82, 82, kNone, kNone}}, {VK_DELETE, {83, 83, kNone, kNone}},
    {VK_SNAPSHOT, {kNone, kNone, 114, kNone}},
};
// clang-format on

// Keys with a character code in some forms: the code, or an extended key
// when `extended` is set for that form.
struct ControlKeyForms {
    WORD virtualKey;
    std::array<std::uint8_t, 4> codes;
    std::array<bool, 4> extended;
};

constexpr ControlKeyForms kControlKeys[] = {
    {VK_ESCAPE, {27, 27, 27, kNone}, {}},
    {VK_RETURN, {13, 13, 10, kNone}, {}},
    {VK_BACK, {8, 8, 127, kNone}, {}},
    {VK_TAB, {9, 15, kNone, kNone}, {false, true, false, false}},
};

// Alt with a letter gives the letter key's scan code.
constexpr std::array<std::uint8_t, 26> kLetterScans = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A-M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N-Z
};
constexpr std::uint8_t kAltDigitOne = 120;  // Alt+1 .. Alt+9, Alt+0: 120-129
constexpr std::uint8_t kAltMinus = 130, kAltEquals = 131;

// Ctrl with a punctuation key gives a control code, Ctrl+2 an extended key.
constexpr std::uint8_t kCtrlOpenBracket = 27, kCtrlBackslash = 28, kCtrlCloseBracket = 29,
                       kCtrlSix = 30, kCtrlMinus = 31;

constexpr WORD kModifierKeys[] = {VK_SHIFT,    VK_CONTROL,  VK_MENU,  VK_LSHIFT, VK_RSHIFT,
                                  VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU,  VK_CAPITAL,
                                  VK_NUMLOCK,  VK_SCROLL,   VK_LWIN,  VK_RWIN,   VK_PAUSE};

Form formOf(DWORD state) {
    if (state & kAlt) return Alt;
    if (state & kCtrl) return Ctrl;
    if (state & kShift) return Shifted;
    return Plain;
}

// AltGr arrives as right Alt with left Ctrl and types a character.
bool isAltGraph(const KEY_EVENT_RECORD& event) {
    const DWORD state = event.dwControlKeyState;
    return (state & RIGHT_ALT_PRESSED) && (state & LEFT_CTRL_PRESSED) &&
           event.uChar.UnicodeChar >= L' ';
}

// Typed or pasted text, or a code composed with Alt and keypad digits.
enum class Source { Typed, Composed };

// A character the code page lacks is kept as typed: without it, what is
// left of a directory answer may name another directory. A typed or pasted
// picture of a control code is text too, never Enter or Backspace;
// composed, it is how the operator asks for that code. A character beyond
// the first plane comes as two halves, joined in appendKeys.
std::optional<Key> characterKey(wchar_t character, Source source = Source::Typed) {
    if (character == 0) return std::nullopt;
    if (character < 0x80) return Key::character(static_cast<std::uint8_t>(character));
    const auto codePoint = static_cast<char32_t>(character);
    const std::optional<std::uint8_t> code = unicodeToCp437(codePoint);
    const bool control = code && (*code < ' ' || *code == kDelete);
    if (!code || (control && source == Source::Typed)) return Key::beyond(typedBeyond(codePoint));
    return Key::character(*code);
}

// The second half of a character beyond the first plane completes the
// first, which waits as the last key; alone, either half names nothing.
bool joinedHalves(wchar_t character, std::vector<Key>& keys) {
    if (character < kLowSurrogateFirst || character > kLowSurrogateLast) return false;
    const char32_t first = keys.empty() ? 0 : beyondCodePoint(keys.back().typed);
    if (keys.empty() || keys.back().kind != KeyKind::Beyond || first < kHighSurrogateFirst ||
        first > kHighSurrogateLast) {
        keys.push_back(Key::unkept());
        return true;
    }
    const char32_t whole = 0x10000 + ((first - kHighSurrogateFirst) << 10) +
                           (static_cast<char32_t>(character) - kLowSurrogateFirst);
    keys.back() = Key::beyond(typedBeyond(whole));
    return true;
}

std::optional<Key> altKey(WORD virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return Key::extendedKey(kLetterScans[virtualKey - 'A']);
    if (virtualKey >= '1' && virtualKey <= '9')
        return Key::extendedKey(static_cast<std::uint8_t>(kAltDigitOne + (virtualKey - '1')));
    if (virtualKey == '0') return Key::extendedKey(kAltDigitOne + 9);
    if (virtualKey == VK_OEM_MINUS) return Key::extendedKey(kAltMinus);
    if (virtualKey == VK_OEM_PLUS) return Key::extendedKey(kAltEquals);
    return std::nullopt;
}

std::optional<Key> ctrlKey(const KEY_EVENT_RECORD& event) {
    const WORD virtualKey = event.wVirtualKeyCode;
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return Key::character(static_cast<std::uint8_t>(virtualKey - 'A' + 1));
    switch (virtualKey) {
        case '2': return Key::extendedKey(scan::CtrlTwo);
        case '6': return Key::character(kCtrlSix);
        case VK_OEM_MINUS: return Key::character(kCtrlMinus);
        case VK_OEM_4: return Key::character(kCtrlOpenBracket);
        case VK_OEM_5: return Key::character(kCtrlBackslash);
        case VK_OEM_6: return Key::character(kCtrlCloseBracket);
        default: break;
    }
    // Other layouts: whatever control code the console made of it.
    const wchar_t character = event.uChar.UnicodeChar;
    if (character > 0 && character < L' ')
        return Key::character(static_cast<std::uint8_t>(character));
    return std::nullopt;
}

bool isModifier(WORD virtualKey) {
    return std::find(std::begin(kModifierKeys), std::end(kModifierKeys), virtualKey) !=
           std::end(kModifierKeys);
}
}  // namespace

std::optional<Key> keyForPress(const KEY_EVENT_RECORD& event) {
    const WORD virtualKey = event.wVirtualKeyCode;
    const Form form = formOf(event.dwControlKeyState);
    if (isModifier(virtualKey)) return std::nullopt;
    // Ctrl+Break always comes as the console's control event; a key record
    // of it, where the console sends one as well, would give it twice.
    if (virtualKey == VK_CANCEL) return std::nullopt;
    for (const ExtendedKeyForms& entry : kExtendedKeys) {
        if (entry.virtualKey != virtualKey) continue;
        const std::uint8_t code = entry.scans[form];
        if (code == kNone) return std::nullopt;
        return Key::extendedKey(code);
    }
    for (const ControlKeyForms& entry : kControlKeys) {
        if (entry.virtualKey != virtualKey) continue;
        const std::uint8_t code = entry.codes[form];
        if (code == kNone) return std::nullopt;
        return entry.extended[form] ? Key::extendedKey(code) : Key::character(code);
    }
    if (isAltGraph(event)) return characterKey(event.uChar.UnicodeChar);
    if (form == Alt) return altKey(virtualKey);
    if (form == Ctrl) return ctrlKey(event);
    return characterKey(event.uChar.UnicodeChar);
}

void appendKeys(const KEY_EVENT_RECORD& event, std::vector<Key>& keys) {
    if (!event.bKeyDown) {
        if (event.wVirtualKeyCode == VK_MENU && event.uChar.UnicodeChar != 0) {
            if (const std::optional<Key> composed =
                    characterKey(event.uChar.UnicodeChar, Source::Composed))
                keys.push_back(*composed);
        }
        return;
    }
    if (joinedHalves(event.uChar.UnicodeChar, keys)) return;
    const Key key = keyForPress(event).value_or(Key::unreported());
    const WORD repeats = std::max<WORD>(event.wRepeatCount, 1);
    keys.insert(keys.end(), repeats, key);
}

}  // namespace vorsk
