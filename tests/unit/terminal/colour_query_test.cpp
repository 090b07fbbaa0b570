/*
 * Checks the questions put to a terminal about its colours, byte for byte, and how many colours
 * are assumed after a reply. coloursAfter takes one reply and the current count, so each case
 * stands alone and no terminal is needed.
 */
#include "terminal/colour_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/terminal_writer.h"

namespace vorsk {
namespace {

// The capability names in hex, each in a question of its own (some
// terminals answer only the first of several).
TEST(ColourQuery, AsksForThePaletteColoursAndTrueColour) {
    EXPECT_EQ(paletteQuestion(), "\x1b]4;255;?\a");
    EXPECT_EQ(capabilityQuestions(), "\x1bP+q636F6C6F7273\x1b\\\x1bP+q524742\x1b\\");
}

// Leaving out the value gives an empty one, which is how a capability reported as a mere flag
// looks.
TerminalReply capability(bool known, std::string name, std::string value = {}) {
    return {TerminalReply::Kind::Capability, known, std::move(name), std::move(value)};
}

// An answer can raise the count but not lower it. A reply that is negative, malformed or about
// something else leaves the current count, so in those rows expected equals current.
TEST(ColourQuery, ColoursAfterAnAnswer) {
    struct Case {
        const char* what;
        TerminalReply reply;
        // The count before the reply. Rows that must change nothing use 8, 16 or kTrueColour here,
        // so a fixed default could not satisfy them all.
        int current;
        int expected;
    };
    const Case cases[] = {
        {"256 colours", capability(true, "colors", "256"), 8, kXtermColours},
        {"more than 256, fewer than direct", capability(true, "colors", "88888"), 16,
         kXtermColours},
        {"direct colour by count", capability(true, "colors", "16777216"), 8, kTrueColour},
        {"RGB", capability(true, "RGB", "8/8/8"), 8, kTrueColour},
        {"RGB as a flag", capability(true, "RGB"), 16, kTrueColour},
        {"88 colours: no better than 16", capability(true, "colors", "88"), 16, 16},
        {"8 colours", capability(true, "colors", "8"), 8, 8},
        {"RGB lacking", capability(false, "RGB"), 8, 8},
        {"colours lacking", capability(false, "colors", "256"), 8, 8},
        {"not a number", capability(true, "colors", "256x"), 8, 8},
        {"empty value", capability(true, "colors"), 8, 8},
        {"another name", capability(true, "Co", "256"), 8, 8},
        {"never worse than now", capability(true, "colors", "256"), kTrueColour, kTrueColour},
        {"device attributes", {TerminalReply::Kind::DeviceAttributes, false, {}, {}}, 8, 8},
        {"palette entry 255",
         {TerminalReply::Kind::PaletteColour, true, "255", "rgb:eeee/eeee/eeee"},
         8,
         kXtermColours},
        {"another palette entry",
         {TerminalReply::Kind::PaletteColour, true, "15", "rgb:ffff/ffff/ffff"},
         8,
         8},
        {"palette entry 255 under direct colour",
         {TerminalReply::Kind::PaletteColour, true, "255", "x"},
         kTrueColour,
         kTrueColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(coloursAfter(c.reply, c.current), c.expected);
    }
}

}  // namespace
}  // namespace vorsk
