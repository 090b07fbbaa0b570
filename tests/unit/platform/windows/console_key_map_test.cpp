// Console key events in the key model: every key of the tables in its
// plain, Shift, Ctrl and Alt forms, keys that give nothing, repeats, and the
// code typed as Alt with keypad digits.
#include "platform/windows/console_key_map.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vorsk {
namespace {

constexpr DWORD kShift = SHIFT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED;
constexpr DWORD kNumLock = NUMLOCK_ON;
constexpr DWORD kEnhanced = ENHANCED_KEY;

KEY_EVENT_RECORD press(WORD virtualKey, wchar_t character = 0, DWORD state = 0, WORD repeats = 1) {
    KEY_EVENT_RECORD event{};
    event.bKeyDown = TRUE;
    event.wRepeatCount = repeats;
    event.wVirtualKeyCode = virtualKey;
    event.uChar.UnicodeChar = character;
    event.dwControlKeyState = state;
    return event;
}

struct Case {
    const char* name;
    KEY_EVENT_RECORD event;
    std::optional<Key> key;  // nothing: a key the reads report as nothing
};

Key ch(int code) { return Key::character(static_cast<std::uint8_t>(code)); }
Key ext(int scan) { return Key::extendedKey(static_cast<std::uint8_t>(scan)); }

void expectKeys(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(keyForPress(c.event), c.key) << c.name;
}

TEST(ConsoleKeyMap, CharactersAndControlKeys) {
    expectKeys({
        {"letter", press('A', L'a'), ch('a')},
        {"shifted letter", press('A', L'A', kShift), ch('A')},
        {"space", press(VK_SPACE, L' '), ch(' ')},
        {"digit on the keypad with NumLock", press(VK_NUMPAD7, L'7', kNumLock), ch('7')},
        {"Enter", press(VK_RETURN, L'\r'), ch(13)},
        {"keypad Enter", press(VK_RETURN, L'\r', kEnhanced), ch(13)},
        {"Ctrl+Enter", press(VK_RETURN, L'\n', kCtrl), ch(10)},
        {"Backspace", press(VK_BACK, L'\b'), ch(8)},
        {"Ctrl+Backspace", press(VK_BACK, 0x7F, kCtrl), ch(127)},
        {"Tab", press(VK_TAB, L'\t'), ch(9)},
        {"Shift+Tab", press(VK_TAB, L'\t', kShift), ext(15)},
        // wine sends Esc without its character.
        {"Esc", press(VK_ESCAPE, 0x1B), ch(27)},
        {"Esc without a character", press(VK_ESCAPE, 0), ch(27)},
        {"Ctrl+A", press('A', 1, kCtrl), ch(1)},
        {"Ctrl+C", press('C', 3, kCtrl), ch(3)},
        {"Ctrl+Z without its character", press('Z', 0, kCtrl), ch(26)},
        {"Ctrl+[", press(VK_OEM_4, 0x1B, kCtrl), ch(27)},
        {"Ctrl+\\", press(VK_OEM_5, 0x1C, kCtrl), ch(28)},
        {"Ctrl+]", press(VK_OEM_6, 0x1D, kCtrl), ch(29)},
        {"Ctrl+6", press('6', 0x1E, kCtrl), ch(30)},
        {"Ctrl+minus", press(VK_OEM_MINUS, 0x1F, kCtrl), ch(31)},
        {"Ctrl+2", press('2', 0, kCtrl), ext(3)},
        {"e acute in the code page", press(0, L'\u00E9'), ch(130)},
        {"a box line", press(0, L'\u2502'), ch(179)},
        {"AltGr types its character", press('Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED),
         ch('@')},
    });
}

TEST(ConsoleKeyMap, ExtendedKeysInEveryForm) {
    expectKeys({
        {"F1", press(VK_F1), ext(59)},
        {"F10", press(VK_F10), ext(68)},
        {"F11", press(VK_F11), ext(133)},
        {"F12", press(VK_F12), ext(134)},
        {"Shift+F1", press(VK_F1, 0, kShift), ext(84)},
        {"Shift+F10", press(VK_F10, 0, kShift), ext(93)},
        {"Ctrl+F1", press(VK_F1, 0, kCtrl), ext(94)},
        {"Alt+F10", press(VK_F10, 0, kAlt), ext(113)},
        {"Shift+F11", press(VK_F11, 0, kShift), ext(135)},
        {"Shift+F12", press(VK_F12, 0, kShift), ext(136)},
        {"Ctrl+F11", press(VK_F11, 0, kCtrl), ext(137)},
        {"Ctrl+F12", press(VK_F12, 0, kCtrl), ext(138)},
        {"Alt+F11", press(VK_F11, 0, kAlt), ext(139)},
        {"Alt+F12", press(VK_F12, 0, RIGHT_ALT_PRESSED), ext(140)},
        {"Home", press(VK_HOME, 0, kEnhanced), ext(71)},
        {"keypad Home without NumLock", press(VK_HOME), ext(71)},
        {"Up", press(VK_UP), ext(72)},
        {"PgUp", press(VK_PRIOR), ext(73)},
        {"Left", press(VK_LEFT), ext(75)},
        {"Right", press(VK_RIGHT), ext(77)},
        {"End", press(VK_END), ext(79)},
        {"Down", press(VK_DOWN), ext(80)},
        {"PgDn", press(VK_NEXT), ext(81)},
        {"Ins", press(VK_INSERT), ext(82)},
        {"Del", press(VK_DELETE, 0, kEnhanced), ext(83)},
        {"Shift+Left as Left", press(VK_LEFT, 0, kShift), ext(75)},
        {"Ctrl+Left", press(VK_LEFT, 0, kCtrl), ext(115)},
        {"Ctrl+Right", press(VK_RIGHT, 0, RIGHT_CTRL_PRESSED), ext(116)},
        {"Ctrl+End", press(VK_END, 0, kCtrl), ext(117)},
        {"Ctrl+PgDn", press(VK_NEXT, 0, kCtrl), ext(118)},
        {"Ctrl+Home", press(VK_HOME, 0, kCtrl), ext(119)},
        {"Ctrl+PgUp", press(VK_PRIOR, 0, kCtrl), ext(132)},
        {"Ctrl+PrtSc", press(VK_SNAPSHOT, 0, kCtrl), ext(114)},
        {"Alt+Q", press('Q', L'q', kAlt), ext(16)},
        {"Alt+P", press('P', L'p', kAlt), ext(25)},
        {"Alt+A", press('A', L'a', kAlt), ext(30)},
        {"Alt+L", press('L', L'l', kAlt), ext(38)},
        {"Alt+Z", press('Z', L'z', kAlt), ext(44)},
        {"Alt+M", press('M', L'm', kAlt), ext(50)},
        {"Alt+1", press('1', L'1', kAlt), ext(120)},
        {"Alt+9", press('9', L'9', kAlt), ext(128)},
        {"Alt+0", press('0', L'0', kAlt), ext(129)},
        {"Alt+minus", press(VK_OEM_MINUS, L'-', kAlt), ext(130)},
        {"Alt+equals", press(VK_OEM_PLUS, L'=', kAlt), ext(131)},
    });
}

TEST(ConsoleKeyMap, KeysTheReadsReportAsNothing) {
    expectKeys({
        {"Shift alone", press(VK_SHIFT, 0, kShift), std::nullopt},
        {"Ctrl alone", press(VK_CONTROL, 0, kCtrl), std::nullopt},
        {"Alt alone", press(VK_MENU, 0, kAlt), std::nullopt},
        {"Caps Lock", press(VK_CAPITAL), std::nullopt},
        {"Ctrl+NumLock", press(VK_PAUSE, 0, kCtrl), std::nullopt},
        {"keypad 5 without NumLock", press(VK_CLEAR), std::nullopt},
        {"Alt+Esc", press(VK_ESCAPE, 0x1B, kAlt), std::nullopt},
        {"Alt+Backspace", press(VK_BACK, 8, kAlt), std::nullopt},
        {"Alt+Enter", press(VK_RETURN, 13, kAlt), std::nullopt},
        {"Alt+Tab", press(VK_TAB, 9, kAlt), std::nullopt},
        {"Alt+comma", press(VK_OEM_COMMA, L',', kAlt), std::nullopt},
        {"Alt+Left", press(VK_LEFT, 0, kAlt), std::nullopt},
        {"Ctrl+Up", press(VK_UP, 0, kCtrl), std::nullopt},
        {"Ctrl+Down", press(VK_DOWN, 0, kCtrl), std::nullopt},
        {"Ctrl+Ins", press(VK_INSERT, 0, kCtrl), std::nullopt},
        {"Ctrl+Del", press(VK_DELETE, 0, kCtrl), std::nullopt},
        {"Ctrl+Tab", press(VK_TAB, 9, kCtrl), std::nullopt},
        {"PrtSc alone", press(VK_SNAPSHOT), std::nullopt},
        // Taken from the control event instead.
        {"Ctrl+Break's key record", press(VK_CANCEL, 0, kCtrl), std::nullopt},
        {"no key and no character", press(0, 0), std::nullopt},
    });
}

Key beyond(char32_t codePoint) { return Key::beyond(typedBeyond(codePoint)); }

// Kept as typed, never reported as nothing: what is left of a directory
// answer without the character may name another directory.
TEST(ConsoleKeyMap, CharactersTheCodePageLacksAreKeptAsTyped) {
    expectKeys({
        {"euro sign", press(0, L'\u20AC'), beyond(0x20AC)},
        {"a macron", press('A', L'\u0101'), beyond(0x0101)},
        {"a combining accent", press(0, L'\u0301'), beyond(0x0301)},
        {"Cyrillic", press('B', L'\u0418'), beyond(0x0418)},
        {"a check mark through AltGr", press('V', L'\u2713', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED),
         beyond(0x2713)},
        // Typed or pasted, a note must not act as Enter, a bullet as Backspace.
        {"the picture of code 13", press(0, L'\u266A'), beyond(0x266A)},
        {"the picture of code 8", press(0, L'\u25D8'), beyond(0x25D8)},
        {"the picture of code 127", press(0, L'\u2302'), beyond(0x2302)},
    });
}

// A character beyond the first plane comes in two halves: one character;
// a half alone names nothing.
TEST(ConsoleKeyMap, TwoHalvesMakeOneCharacter) {
    std::vector<Key> keys;
    appendKeys(press(0, 0xD83D), keys);
    appendKeys(press(0, 0xDE00), keys);
    EXPECT_EQ(keys, std::vector<Key>{beyond(0x1F600)});
    keys.clear();
    appendKeys(press(0, 0xDE00), keys);
    EXPECT_EQ(keys, std::vector<Key>{Key::unkept()});
}

TEST(ConsoleKeyMap, EventsAppendRepeatsNothingOnReleaseAndAltKeypadCodes) {
    std::vector<Key> keys;
    appendKeys(press('X', L'x', 0, 3), keys);
    EXPECT_EQ(keys, std::vector<Key>(3, ch('x')));

    keys.clear();
    KEY_EVENT_RECORD release = press('X', L'x');
    release.bKeyDown = FALSE;
    appendKeys(release, keys);
    EXPECT_TRUE(keys.empty()) << "a release is no key";

    // Shift going down still counts as a key press, one the reads drop.
    appendKeys(press(VK_SHIFT, 0, kShift), keys);
    EXPECT_EQ(keys, std::vector<Key>{Key::unreported()});

    // Alt+1+3+0: the digits give nothing, the Alt release brings the code.
    keys.clear();
    appendKeys(press(VK_NUMPAD1, 0, kAlt | kNumLock), keys);
    KEY_EVENT_RECORD altRelease = press(VK_MENU, L'\u00E9', kNumLock);
    altRelease.bKeyDown = FALSE;
    appendKeys(altRelease, keys);
    EXPECT_EQ(keys, (std::vector<Key>{Key::unreported(), ch(130)}));

    // Composed codes: a picture of a control code gives that code, a
    // character the code page lacks (a code past 255 among them) is kept.
    const struct {
        const char* name;
        wchar_t character;
        Key key;
    } composed[] = {
        {"the picture of code 1", L'\u263A', ch(1)},
        {"the picture of code 13", L'\u266A', ch(13)},
        {"a code the code page lacks", L'\u0100', beyond(0x0100)},
        {"a code past 255", L'\u4E00', beyond(0x4E00)},
    };
    for (const auto& c : composed) {
        keys.clear();
        altRelease.uChar.UnicodeChar = c.character;
        appendKeys(altRelease, keys);
        EXPECT_EQ(keys, std::vector<Key>{c.key}) << c.name;
    }
}

}  // namespace
}  // namespace vorsk
