#include "terminal/terminfo_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "base/cp437.h"
#include "terminal/key_decoder.h"

namespace vorsk {
namespace {

using Capabilities = std::map<std::string, std::string>;

CapabilityLookup lookupIn(const Capabilities& caps) {
    return [&caps](const char* name) -> const char* {
        auto found = caps.find(name);
        return found == caps.end() ? nullptr : found->second.c_str();
    };
}

std::optional<Key> keyFor(const KeyDecoderConfig& config, const std::string& bytes) {
    for (const auto& [sequence, key] : config.sequences)
        if (sequence == bytes) return key;
    return std::nullopt;
}

// Each capability gets bytes of its own, so a capability read as the wrong
// key shows.
TEST(TerminfoKeys, EachCapabilityGivesItsKey) {
    struct Case {
        std::string capability;
        std::uint8_t scan;
    };
    std::vector<Case> cases = {
        {"khome", scan::Home},
        {"kend", scan::End},
        {"kpp", scan::PgUp},
        {"knp", scan::PgDn},
        {"kich1", scan::Ins},
        {"kdch1", scan::Del},
        {"kcuu1", scan::Up},
        {"kcud1", scan::Down},
        {"kcub1", scan::Left},
        {"kcuf1", scan::Right},
        {"kcbt", scan::ShiftTab},
        {"kf1", 59},
        {"kf10", 68},
        {"kf11", 133},
        {"kf12", 134},
        {"kf13", 84},
        {"kf22", 93},
        {"kf23", 135},
        {"kf24", 136},
        {"kf25", 94},
        {"kf34", 103},
        {"kf35", 137},
        {"kf36", 138},
    };
    Capabilities caps;
    for (const Case& c : cases) caps[c.capability] = "\x1b{" + c.capability;
    KeyDecoderConfig config = keyConfigFromCapabilities(lookupIn(caps), std::nullopt, true, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capability);
        EXPECT_EQ(keyFor(config, "\x1b{" + c.capability),
                  std::optional<Key>(Key::extendedKey(c.scan)));
    }
}

TEST(TerminfoKeys, ModifiedCursorKeysGiveTheirKeys) {
    struct Case {
        std::string capability;
        Key key;
    };
    const std::vector<Case> cases = {
        {"kLFT", Key::extendedKey(scan::Left)},
        {"kRIT", Key::extendedKey(scan::Right)},
        {"kHOM", Key::extendedKey(scan::Home)},
        {"kEND", Key::extendedKey(scan::End)},
        {"kLFT3", Key::nothing()},
        {"kEND3", Key::nothing()},
        {"kLFT5", Key::extendedKey(scan::CtrlLeft)},
        {"kRIT5", Key::extendedKey(scan::CtrlRight)},
        {"kHOM5", Key::extendedKey(scan::CtrlHome)},
        {"kEND5", Key::extendedKey(scan::CtrlEnd)},
        {"kPRV5", Key::extendedKey(scan::CtrlPgUp)},
        {"kNXT5", Key::extendedKey(scan::CtrlPgDn)},
        {"kUP5", Key::nothing()},
        {"kDN5", Key::nothing()},
    };
    Capabilities caps;
    for (const Case& c : cases) caps[c.capability] = "\x1b{" + c.capability;
    KeyDecoderConfig config = keyConfigFromCapabilities(lookupIn(caps), std::nullopt, true, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capability);
        EXPECT_EQ(keyFor(config, "\x1b{" + c.capability), std::optional<Key>(c.key));
    }
}

// What the editor reads from the bytes real terminals send, with the key
// capabilities of their terminfo entries (trimmed to the cursor keys).
const Capabilities kPutty = {
    {"kcub1", "\x1bOD"}, {"kcuf1", "\x1bOC"},  {"kcuu1", "\x1bOA"},
    {"kcud1", "\x1bOB"}, {"khome", "\x1b[1~"}, {"kend", "\x1b[4~"},
};
const Capabilities kRxvt = {
    {"kcub1", "\x1b[D"},  {"kcuf1", "\x1b[C"},  {"kcuu1", "\x1b[A"},  {"kcud1", "\x1b[B"},
    {"khome", "\x1b[7~"}, {"kend", "\x1b[8~"},  {"kLFT", "\x1b[d"},   {"kRIT", "\x1b[c"},
    {"kHOM", "\x1b[7$"},  {"kEND", "\x1b[8$"},  {"kLFT5", "\x1bOd"},  {"kRIT5", "\x1bOc"},
    {"kHOM5", "\x1b[7^"}, {"kEND5", "\x1b[8^"}, {"kHOM6", "\x1b[7@"}, {"kEND6", "\x1b[8@"},
};
const Capabilities kXterm = {
    {"kcub1", "\x1bOD"},    {"kcuf1", "\x1bOC"},    {"kcuu1", "\x1bOA"},    {"kcud1", "\x1bOB"},
    {"khome", "\x1bOH"},    {"kend", "\x1bOF"},     {"kLFT5", "\x1b[1;5D"}, {"kRIT5", "\x1b[1;5C"},
    {"kHOM5", "\x1b[1;5H"}, {"kEND5", "\x1b[1;5F"},
};

TEST(TerminfoKeys, WhatTerminalsSendReadsAsTheirKeys) {
    struct Case {
        const char* what;
        const Capabilities* caps;
        bool keypadTransmit;
        std::string bytes;
        Key key;
    };
    const Key ctrlLeft = Key::extendedKey(scan::CtrlLeft),
              ctrlRight = Key::extendedKey(scan::CtrlRight);
    const Key left = Key::extendedKey(scan::Left), right = Key::extendedKey(scan::Right);
    const Case cases[] = {
        // PuTTY in keypad mode: plain arrows in the ESC O form, Ctrl with
        // them in the normal-mode form.
        {"putty Left", &kPutty, true, "\x1bOD", left},
        {"putty Right", &kPutty, true, "\x1bOC", right},
        {"putty Up", &kPutty, true, "\x1bOA", Key::extendedKey(scan::Up)},
        {"putty Ctrl+Left", &kPutty, true, "\x1b[D", ctrlLeft},
        {"putty Ctrl+Right", &kPutty, true, "\x1b[C", ctrlRight},
        {"putty Ctrl+Up", &kPutty, true, "\x1b[A", Key::nothing()},
        {"putty Ctrl+Down", &kPutty, true, "\x1b[B", Key::nothing()},
        {"putty Home", &kPutty, true, "\x1b[1~", Key::extendedKey(scan::Home)},
        // Out of keypad mode the normal-mode form is the plain arrow.
        {"putty, no keypad mode, Left", &kPutty, false, "\x1b[D", left},
        {"putty, no keypad mode, Right", &kPutty, false, "\x1b[C", right},
        // rxvt-unicode: its arrows are ESC [ forms in either mode, so they
        // stay plain even in keypad mode.
        {"rxvt Left", &kRxvt, true, "\x1b[D", left},
        {"rxvt Right", &kRxvt, true, "\x1b[C", right},
        {"rxvt Ctrl+Left", &kRxvt, true, "\x1bOd", ctrlLeft},
        {"rxvt Ctrl+Right", &kRxvt, true, "\x1bOc", ctrlRight},
        {"rxvt Ctrl+Home", &kRxvt, true, "\x1b[7^", Key::extendedKey(scan::CtrlHome)},
        {"rxvt Ctrl+End", &kRxvt, true, "\x1b[8^", Key::extendedKey(scan::CtrlEnd)},
        {"rxvt Shift+Left", &kRxvt, true, "\x1b[d", left},
        {"rxvt Shift+Right", &kRxvt, true, "\x1b[c", right},
        {"rxvt Shift+Home", &kRxvt, true, "\x1b[7$", Key::extendedKey(scan::Home)},
        {"rxvt Shift+End", &kRxvt, true, "\x1b[8$", Key::extendedKey(scan::End)},
        {"rxvt End", &kRxvt, true, "\x1b[8~", Key::extendedKey(scan::End)},
        // xterm: the ESC [ forms never come in keypad mode; its own Ctrl forms
        // keep their meaning.
        {"xterm Left", &kXterm, true, "\x1bOD", left},
        {"xterm Ctrl+Left", &kXterm, true, "\x1b[1;5D", ctrlLeft},
        {"xterm Ctrl+End", &kXterm, true, "\x1b[1;5F", Key::extendedKey(scan::CtrlEnd)},
        {"xterm Alt+Left", &kXterm, true, "\x1b[1;3D", Key::nothing()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyDecoder decoder(
            keyConfigFromCapabilities(lookupIn(*c.caps), std::nullopt, true, c.keypadTransmit));
        std::vector<Key> keys;
        decoder.feed(c.bytes, keys);
        EXPECT_FALSE(decoder.hasPending());
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0], c.key);
    }
}

TEST(TerminfoKeys, NormalModeArrowsStayPlainWhereKeypadArrowsAreNotTheEscOForms) {
    // A terminal whose terminfo gives no ESC O arrows (the Linux console,
    // rxvt-unicode) or none at all sends ESC [ D for the plain arrow.
    const Capabilities linuxConsole = {{"kcub1", "\x1b[D"}, {"kcuf1", "\x1b[C"}};
    const Capabilities longer = {{"kcub1", "\x1bO1D"}};
    for (const Capabilities* caps : {&linuxConsole, &longer}) {
        KeyDecoderConfig config =
            keyConfigFromCapabilities(lookupIn(*caps), std::nullopt, true, true);
        EXPECT_NE(keyFor(config, "\x1b[D"), std::optional<Key>(Key::extendedKey(scan::CtrlLeft)));
    }
    const Capabilities none;
    KeyDecoder decoder(keyConfigFromCapabilities(lookupIn(none), std::nullopt, true, true));
    std::vector<Key> keys;
    decoder.feed("\x1b[D\x1b[C", keys);
    EXPECT_EQ(keys,
              (std::vector<Key>{Key::extendedKey(scan::Left), Key::extendedKey(scan::Right)}));
}

TEST(TerminfoKeys, AbsentAndForeignCapabilitiesAddNothing) {
    // Ctrl+Shift F-keys (kf37 on) are no keys of the key model.
    Capabilities caps = {{"kf37", "\x1b[1;6P"}, {"kf48", "\x1b[24;6~"}, {"khome", ""}};
    KeyDecoderConfig config = keyConfigFromCapabilities(lookupIn(caps), std::nullopt, false, false);
    EXPECT_TRUE(config.sequences.empty());
    EXPECT_FALSE(config.utf8);
}

TEST(TerminfoKeys, EraseByteFromTtyThenKbs) {
    struct Case {
        const char* name;
        std::optional<std::uint8_t> ttyErase;
        std::optional<std::string> kbs;
        std::uint8_t erase;
    };
    const Case cases[] = {
        {"the tty's erase character wins", 8, "\x7f", 8},
        {"kbs when the tty has none", std::nullopt, "\x08", 8},
        {"DEL when neither says", std::nullopt, std::nullopt, 127},
        {"a kbs of several bytes is no erase byte", std::nullopt, "\x1b[3~", 127},
        {"a printable kbs is no erase byte", std::nullopt, "#", 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Capabilities caps;
        if (c.kbs) caps["kbs"] = *c.kbs;
        EXPECT_EQ(keyConfigFromCapabilities(lookupIn(caps), c.ttyErase, true, false).eraseByte,
                  c.erase);
    }
}

TEST(TerminfoKeys, Utf8CodesetNames) {
    struct Case {
        const char* codeset;
        bool utf8;
    };
    const Case cases[] = {
        {"UTF-8", true},           {"utf8", true},        {"UTF8", true},    {"utf_8", true},
        {"ANSI_X3.4-1968", false}, {"ISO-8859-1", false}, {"UTF-16", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codeset);
        EXPECT_EQ(isUtf8Codeset(c.codeset), c.utf8);
    }
}

}  // namespace
}  // namespace vorsk
