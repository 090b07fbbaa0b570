#include <gtest/gtest.h>

#include <vector>

#include "interpreter/dos/dos_key_presses.h"

namespace vorsk::cmd {
namespace {

constexpr std::uint16_t kShift = 304;
constexpr std::uint16_t kCtrl = 306;
constexpr std::uint16_t kAlt = 308;

std::vector<KeyPress> typed(std::uint16_t key, std::uint16_t held = 0) {
    std::vector<KeyPress> presses;
    if (held != 0) presses.push_back({held, true});
    presses.push_back({key, true});
    presses.push_back({key, false});
    if (held != 0) presses.push_back({held, false});
    return presses;
}

// The BIOS codes of a US keyboard's keys back to the key and the modifier
// held, as the emulated keyboard's own BIOS will turn them into the same
// codes again.
TEST(DosKeyPresses, EachBiosCodeIsTheKeyAndModifierThatGiveIt) {
    struct Case {
        const char* what;
        DosKey key;
        std::vector<KeyPress> presses;
    };
    const std::vector<Case> cases = {
        {"a", {'a', 0x1E}, typed('a')},
        {"A", {'A', 0x1E}, typed('a', kShift)},
        {"?", {'?', 0x35}, typed('/', kShift)},
        {"1", {'1', 0x02}, typed('1')},
        {"Ctrl+C", {0x03, 0x2E}, typed('c', kCtrl)},
        {"Alt+X", {0x00, 0x2D}, typed('x', kAlt)},
        {"Alt+1", {0x00, 0x78}, typed('1', kAlt)},
        {"Enter", {0x0D, 0x1C}, typed(13)},
        {"Ctrl+Enter", {0x0A, 0x1C}, typed(13, kCtrl)},
        {"Esc", {0x1B, 0x01}, typed(27)},
        {"Backspace", {0x08, 0x0E}, typed(8)},
        {"Tab", {0x09, 0x0F}, typed(9)},
        {"Shift+Tab", {0x00, 0x0F}, typed(9, kShift)},
        {"space", {' ', 0x39}, typed(' ')},
        {"F1", {0x00, 0x3B}, typed(282)},
        {"F10", {0x00, 0x44}, typed(291)},
        {"Shift+F1", {0x00, 0x54}, typed(282, kShift)},
        {"Ctrl+F10", {0x00, 0x67}, typed(291, kCtrl)},
        {"Alt+F5", {0x00, 0x6C}, typed(286, kAlt)},
        {"F11", {0x00, 0x85}, typed(292)},
        {"Alt+F12", {0x00, 0x8C}, typed(293, kAlt)},
        {"Up", {0x00, 0x48}, typed(273)},
        {"Up, grey key", {0xE0, 0x48}, typed(273)},
        {"Ctrl+Left", {0x00, 0x73}, typed(276, kCtrl)},
        {"Ctrl+PgUp", {0x00, 0x84}, typed(280, kCtrl)},
        {"Alt+Delete", {0x00, 0xA3}, typed(127, kAlt)},
        {"Delete", {0x00, 0x53}, typed(127)},
    };
    for (const Case& c : cases) EXPECT_EQ(pressesFor(c.key), c.presses) << c.what;
}

TEST(DosKeyPresses, CodesNoKeyGivesHaveNoPresses) {
    for (const DosKey key : {DosKey{0x82, 0x00}, DosKey{'a', 0x00}, DosKey{'b', 0x1E},
                             DosKey{0x00, 0xFF}, DosKey{'x', 0x3B}}) {
        EXPECT_TRUE(pressesFor(key).empty()) << int{key.ascii} << "/" << int{key.scan};
    }
}

}  // namespace
}  // namespace vorsk::cmd
