#include <gtest/gtest.h>

#include <string>

#include "interpreter/dos/dos_keys.h"
#include "terminal/key_decoder.h"

namespace vorsk::cmd {
namespace {

struct KeyCase {
    std::string bytes;
    bool delayPassed;
    std::vector<DosKey> keys;
    std::size_t used;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.bytes); }

class FirstKeys : public ::testing::TestWithParam<KeyCase> {};

// The keys at the front of what was typed, as the program's decoder reads
// them, and the bytes they took.
TEST_P(FirstKeys, AreThePcKeysTyped) {
    const TypedKeys typed = firstKeys(GetParam().bytes, GetParam().delayPassed, {});
    EXPECT_EQ(typed.keys, GetParam().keys);
    EXPECT_EQ(typed.used, GetParam().used);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FirstKeys,
    ::testing::Values(
        KeyCase{"y", false, {{'y', 0x15}}, 1}, KeyCase{"Nrest", false, {{'N', 0x31}}, 1},
        KeyCase{"\r", false, {{0x0D, 0x1C}}, 1}, KeyCase{"\x7f", false, {{0x08, 0x0E}}, 1},
        KeyCase{"\x03", false, {{0x03, 0x2E}}, 1},  // Ctrl+C, C's scan code
        // Esc alone waits for the ESC delay; with the next bytes in one
        // read it is the Alt key they make, never Esc and then a letter.
        KeyCase{"\x1b", false, {}, 0}, KeyCase{"\x1b", true, {{0x1B, 0x01}}, 1},
        KeyCase{"\x1bx", false, {{0, 0x2D}}, 2}, KeyCase{"\x1b\x1b", true, {{0x1B, 0x01}}, 1},
        KeyCase{"\x1b[", false, {}, 0}, KeyCase{"\x1b[", true, {}, 2},  // Alt+[ has no code
        // Keys of every spelling the decoder knows, modifiers included.
        KeyCase{"\x1b[A", false, {{0, 0x48}}, 3}, KeyCase{"\x1bOP", false, {{0, 0x3B}}, 3},
        KeyCase{"\x1b[1;5C", false, {{0, 0x74}}, 6}, KeyCase{"\x1b[6~y", false, {{0, 0x51}}, 4},
        KeyCase{"\x1b[Z", false, {{0, 0x0F}}, 3}, KeyCase{"\x1bOd", false, {{0, 0x73}}, 3},
        KeyCase{"\x1b[99~a", false, {{'a', 0x1E}}, 6},  // no PC key: its bytes go with the next
        KeyCase{"\x1b[99~", false, {}, 5},
        KeyCase{"\x1bO\r", false, {{0, 0x18}, {0x0D, 0x1C}}, 3},  // cut short by Enter
        // UTF-8: a character of the code page; anything else has no PC key,
        // a picture of a control code included (never Enter), and broken
        // UTF-8 never turns into another character.
        KeyCase{"\xC3\xBC", false, {{0x81, 0}}, 2}, KeyCase{"\xC3", false, {}, 0},
        KeyCase{"\xC3", true, {}, 1}, KeyCase{"\xE2\x82\xAC", false, {}, 3},
        KeyCase{"\xE2\x99\xAA", false, {}, 3}, KeyCase{"\xC0\xAF", false, {}, 1},
        KeyCase{"\xC3y", false, {{'y', 0x15}}, 2}, KeyCase{"", true, {}, 0}));

// What a terminal sends, through the program's key decoder, and the codes a
// PC keyboard gives a DOS program for that key (AH scan code, AL character).
struct BiosCase {
    std::string bytes;
    std::vector<DosKey> keys;
};

void PrintTo(const BiosCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.bytes); }

class BiosKeyFor : public ::testing::TestWithParam<BiosCase> {};

TEST_P(BiosKeyFor, GivesThePcKeyboardsCodes) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed(GetParam().bytes, keys);
    decoder.flushPending(keys);
    std::vector<DosKey> given;
    for (const Key& key : keys) {
        if (key.esc == EscPart::Follows) continue;  // part of the Alt key before it
        if (const std::optional<DosKey> bios = biosKeyFor(key)) given.push_back(*bios);
    }
    EXPECT_EQ(given, GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BiosKeyFor,
    ::testing::Values(
        // Characters with the scan code of the key that types them.
        BiosCase{"a", {DosKey{'a', 0x1E}}}, BiosCase{"Q", {DosKey{'Q', 0x10}}},
        BiosCase{"?", {DosKey{'?', 0x35}}}, BiosCase{" ", {DosKey{' ', 0x39}}},
        BiosCase{"\r", {DosKey{0x0D, 0x1C}}}, BiosCase{"\n", {DosKey{0x0A, 0x1C}}},  // Ctrl+Enter
        BiosCase{"\x7f", {DosKey{0x08, 0x0E}}}, BiosCase{"\x08", {DosKey{0x08, 0x0E}}},
        BiosCase{"\t", {DosKey{0x09, 0x0F}}}, BiosCase{"\x1b", {DosKey{0x1B, 0x01}}},
        BiosCase{"\x03", {DosKey{0x03, 0x2E}}}, BiosCase{"\x1a", {DosKey{0x1A, 0x2C}}},
        BiosCase{"\x1d", {DosKey{0x1D, 0x1B}}}, BiosCase{"\x1f", {DosKey{0x1F, 0x0C}}},
        BiosCase{std::string(1, '\0'), {DosKey{0, 0x03}}},  // Ctrl+2
        BiosCase{"\xc3\xbc", {DosKey{0x81, 0}}},            // u-umlaut, as Alt+129 types it
        // Function keys in every spelling, with Shift, Ctrl and Alt.
        BiosCase{"\x1bOP", {DosKey{0, 0x3B}}}, BiosCase{"\x1bOQ", {DosKey{0, 0x3C}}},
        BiosCase{"\x1b[15~", {DosKey{0, 0x3F}}}, BiosCase{"\x1b[21~", {DosKey{0, 0x44}}},
        BiosCase{"\x1b[23~", {DosKey{0, 0x85}}}, BiosCase{"\x1b[24~", {DosKey{0, 0x86}}},
        BiosCase{"\x1b[[A", {DosKey{0, 0x3B}}}, BiosCase{"\x1b[1;2P", {DosKey{0, 0x54}}},
        BiosCase{"\x1b[1;5P", {DosKey{0, 0x5E}}}, BiosCase{"\x1b[1;3P", {DosKey{0, 0x68}}},
        BiosCase{"\x1b[21;2~", {DosKey{0, 0x5D}}}, BiosCase{"\x1b[24;2~", {DosKey{0, 0x88}}},
        BiosCase{"\x1b[24;5~", {DosKey{0, 0x8A}}}, BiosCase{"\x1b[24;3~", {DosKey{0, 0x8C}}},
        // Cursor keys, alone and with Ctrl; Shift+Tab.
        BiosCase{"\x1b[A", {DosKey{0, 0x48}}}, BiosCase{"\x1bOD", {DosKey{0, 0x4B}}},
        BiosCase{"\x1b[3~", {DosKey{0, 0x53}}}, BiosCase{"\x1b[1;5D", {DosKey{0, 0x73}}},
        BiosCase{"\x1b[1;5C", {DosKey{0, 0x74}}}, BiosCase{"\x1b[1;5H", {DosKey{0, 0x77}}},
        BiosCase{"\x1b[1;5F", {DosKey{0, 0x75}}}, BiosCase{"\x1b[5;5~", {DosKey{0, 0x84}}},
        BiosCase{"\x1b[Z", {DosKey{0, 0x0F}}},
        // Alt with letters and digits: the key's scan code, no character.
        BiosCase{"\x1bx", {DosKey{0, 0x2D}}}, BiosCase{"\x1bQ", {DosKey{0, 0x10}}},
        BiosCase{"\x1b"
                 "1",
                 {DosKey{0, 0x78}}},
        BiosCase{"\x1b"
                 "0",
                 {DosKey{0, 0x81}}},
        BiosCase{"\x1b=", {DosKey{0, 0x83}}},
        // Keys a PC keyboard has no code for, and text it cannot type.
        BiosCase{"\x1b[E", {}}, BiosCase{"\x1b\r", {}},
        BiosCase{"\xe2\x99\xaa", {}},  // a note, the picture of 13: never Enter
        BiosCase{"\xc0\xaf", {}},      // an overlong slash: never a slash
        BiosCase{"\xe2\x82\xac", {}}));

}  // namespace
}  // namespace vorsk::cmd
