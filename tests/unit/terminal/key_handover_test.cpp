#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "terminal/key_decoder.h"
#include "terminal/key_handover.h"
#include "terminal/terminfo_keys.h"

namespace vorsk {
namespace {

constexpr Key kCtrlHome = Key::extendedKey(scan::CtrlHome);
constexpr Key kCtrlPgUp = Key::extendedKey(scan::CtrlPgUp);

// What rxvt-unicode's terminfo gives, the way the program builds its table.
KeySequences rxvtTable() {
    const CapabilityLookup lookup = [](const char* name) -> const char* {
        const std::string_view wanted(name);
        if (wanted == "khome") return "\x1b[7~";
        if (wanted == "kHOM5") return "\x1b[7^";
        if (wanted == "kPRV5") return "\x1b[5^";
        if (wanted == "kHOM3") return "\x1b[7@";
        if (wanted == "kf1") return "\x1b[11~";
        return nullptr;
    };
    return keyConfigFromCapabilities(lookup, std::nullopt, true, false).sequences;
}

TEST(KeyHandoverTest, ATerminalsTableComesBackAsItWent) {
    const KeySequences table = rxvtTable();
    ASSERT_EQ(table.size(), 5U);
    const std::string text = encodeHandedKeys(table);
    EXPECT_EQ(text, "47[7~ --[7@ 77[7^ 84[5^ 3B[11~");
    EXPECT_EQ(decodeHandedKeys(text), table);
}

TEST(KeyHandoverTest, BytesOutsidePrintableAsciiAreEscapedAndComeBack) {
    const KeySequences table = {{"\x1b%\x1b \x7f\xc3", kCtrlHome}, {"\x1bO5H", Key::nothing()}};
    const std::string text = encodeHandedKeys(table);
    EXPECT_EQ(text, "77%25%1B%20%7F%C3 --O5H");
    EXPECT_EQ(decodeHandedKeys(text), table);
}

TEST(KeyHandoverTest, OnlyWhatTheDecoderTakesIsHanded) {
    const KeySequences table = {
        {"\x1b", kCtrlHome},                                          // a lone ESC is Esc
        {"A[", kCtrlHome},                                            // no ESC first
        {"\x1b" + std::string(kLongestKeySequence, 'x'), kCtrlHome},  // too long
        {"\x1bz", Key::character('z')},                               // not a key the table holds
        {"\x1b[5^", kCtrlPgUp},
    };
    EXPECT_EQ(encodeHandedKeys(table), "84[5^");
    EXPECT_EQ(encodeHandedKeys({}), "");
}

// Each malformed entry is skipped; the good ones around it stay.
TEST(KeyHandoverTest, MalformedEntriesAreSkipped) {
    const KeySequences good = {{"\x1b[5^", kCtrlPgUp}};
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"no bytes", "77"},
        {"lower-case scan code", "7a[7^"},
        {"half a scan code", "7"},
        {"a raw control byte", "77[\x01"},
        {"a raw byte above ASCII", "77[\xc3"},
        {"a cut escape", "77[%1"},
        {"a bad escape", "77[%G1"},
        {"an empty entry", ""},
        {"longer than a key sequence", "77" + std::string(kLongestKeySequence, 'x')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeHandedKeys(c.text + " 84[5^"), good) << c.name;
        EXPECT_EQ(decodeHandedKeys("84[5^ " + c.text), good) << c.name;
    }
}

TEST(KeyHandoverTest, ATextLongerThanAnyTableGivesNone) {
    std::string text = "84[5^";
    while (text.size() < 64 * 1024) text += " 84[5^";
    EXPECT_TRUE(decodeHandedKeys(text).empty());
}

// The handed table is what turns rxvt-unicode's Ctrl+Home into the key.
TEST(KeyHandoverTest, TheHandedTableDecodesTheTerminalsKeys) {
    KeyDecoderConfig config;
    config.sequences = decodeHandedKeys(encodeHandedKeys(rxvtTable()));
    KeyDecoder decoder(config);
    std::vector<Key> keys;
    decoder.feed("\x1b[7^\x1b[5^", keys);
    EXPECT_EQ(keys, (std::vector<Key>{kCtrlHome, kCtrlPgUp}));
}

}  // namespace
}  // namespace vorsk
