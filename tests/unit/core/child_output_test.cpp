/*
 * Checks how the output bytes of a child program are turned into characters, colours and cursor
 * moves on the emulated PC screen. Each test feeds bytes to a ChildOutput, which draws on the
 * Screen it is given, and then inspects cells, attributes and the print position. The converter
 * carries unfinished sequences and characters from one call to the next, so the later tests reuse
 * one object across calls, while the table tests take a new one for each case.
 */
#include "core/child_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/fake_terminal.h"

namespace vorsk {
namespace {

using testing::rowTrimmed;

// The low four bits are the foreground, here 7, and the high four the background and blink, here
// 0.
constexpr std::uint8_t kLightGreyOnBlack = 0x07;

// Overwrites from column 1 and leaves the print position after the text, so a test must move it to
// its own start afterwards.
void writeText(Screen& screen, int row, const std::string& text) {
    screen.moveTo(row, 1);
    for (char c : text) screen.writeChar(static_cast<std::uint8_t>(c), kLightGreyOnBlack);
}

struct RowExpectation {
    int row;
    std::string text;  // trailing spaces trimmed
};

TEST(ChildOutput, BytesMoveThePrintPositionAndLeaveTextAsATerminalWould) {
    // An end column of 81 means a pending wrap: column 80 has been filled, but the move to the
    // next row waits for another character.
    struct Case {
        const char* name;
        int startRow, startColumn;
        std::string bytes;
        int endRow, endColumn;
        std::vector<RowExpectation> rows;
        int bells = 0;
    };
    // One more than a row holds: the first 80 fill row 24, and the last one forces the scroll that
    // lifts them to row 23 and lands in column 1 of row 24.
    const std::string eightyOne(81, 'w');
    // Rows 1 to 24 scroll as a window and row 25 stays put. In the case that starts on row 25,
    // "low" overwrites "bottom" to give "lowtom"; LF then lifts "row 24" to row 23 and moves the
    // position to row 24, where CR and "x" leave it at column 2.
    const Case cases[] = {
        {"text at the print position", 3, 5, "hello", 3, 10, {{3, "    hello"}}},
        {"CR", 4, 1, "abc\rX", 4, 2, {{4, "Xbc"}}},
        {"LF keeps the column", 4, 1, "ab\ncd", 5, 5, {{4, "ab"}, {5, "  cd"}}},
        {"CRLF on row 24 scrolls the window",
         24,
         1,
         "top\r\nnext",
         24,
         5,
         {{23, "top 24"}, {24, "next"}, {25, "bottom"}}},
        {"LF on row 25 scrolls the window, not row 25",
         25,
         1,
         "low\r\nx",
         24,
         2,
         {{23, "row 24"}, {24, "x"}, {25, "lowtom"}}},
        {"BS steps back within the row", 6, 5, "\b\bZ", 6, 4, {{6, "  Z"}}},
        {"BS stops at column 1", 6, 1, "\b\bQ", 6, 2, {{6, "Q"}}},
        {"TAB to the next stop", 7, 1, "a\tb\tc", 7, 18, {{7, "a       b       c"}}},
        {"TAB stops at column 80", 7, 78, "\t\tz", 7, 81, {{7, std::string(79, ' ') + "z"}}},
        {"BEL rings and writes nothing", 8, 3, "\a\a", 8, 3, {{8, ""}}, 2},
        {"unknown and private sequences dropped whole",
         9,
         1,
         "A\x1b[?25lB\x1b]0;title\aC\x1b(BD\x1b[5nE\x1b]8;;http://x\x1b\\F\x1b[>0cG\x1bPq#0\x1b\\H",
         9,
         9,
         {{9, "ABCDEFGH"}}},
        {"CAN ends a sequence", 9, 1, "\x1b[31\x18Y", 9, 2, {{9, "Y"}}},
        {"controls act inside a sequence", 9, 1, "ab\x1b[\r2CZ", 9, 4, {{9, "abZ"}}},
        {"cursor position", 1, 1, "\x1b[10;20HX", 10, 21, {{10, std::string(19, ' ') + "X"}}},
        {"cursor position clamped to the screen", 1, 1, "\x1b[99;999H", 25, 80, {}},
        {"cursor position defaults to home", 12, 40, "\x1b[H", 1, 1, {}},
        {"relative moves", 10, 10, "\x1b[3A\x1b[2C\x1b[B\x1b[D", 8, 11, {}},
        {"relative moves clamped", 2, 2, "\x1b[9A\x1b[99D", 1, 1, {}},
        {"column and row absolute", 2, 2, "\x1b[30G\x1b[20d", 20, 30, {}},
        {"erase to end of line", 11, 1, "abcdef\x1b[4G\x1b[K", 11, 4, {{11, "abc"}}},
        {"erase whole line keeps the position", 11, 1, "abcdef\x1b[2K", 11, 7, {{11, ""}}},
        {"erase display", 12, 4, "\x1b[2J", 12, 4, {{24, ""}, {25, ""}}},
        {"erase below", 24, 3, "\x1b[J", 24, 3, {{24, "ro"}, {25, ""}}},
        {"ending on row 25 stays there", 1, 1, "\x1b[25;1Hlast", 25, 5, {{25, "lastom"}}},
        {"wrap at column 80 of row 24 scrolls",
         24,
         1,
         eightyOne,
         24,
         2,
         {{23, std::string(80, 'w')}, {24, "w"}}},
        {"pending wrap after column 80", 3, 1, std::string(80, 'v'), 3, 81, {{4, ""}}},
        {"UTF-8 to the code page",
         13,
         1,
         "caf\xc3\xa9 \xe2\x96\x91",
         13,
         7,
         {{13, "caf\x82 \xb0"}}},
        {"unmappable and invalid bytes as question marks",
         13,
         1,
         "\xe2\x82\xac|\xff|\xc3(",
         13,
         7,
         {{13, "?|?|?("}}},
        {"overlong and surrogate encodings refused",
         13,
         1,
         "\xc0\xaf\xe0\x80\xaf\xed\xa0\x80",
         13,
         5,
         {{13, "????"}}},
        {"DEL and other controls draw nothing",
         14,
         1,
         "a\x7f\x01\x0e\x0f"
         "b",
         14,
         3,
         {{14, "ab"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        // Rows 24 and 25 get known text first, so that a scroll shows as "row 24" turning up on
        // row 23, and a wrongly moved row 25 is noticed.
        writeText(screen, 24, "row 24");
        writeText(screen, 25, "bottom");
        screen.moveTo(c.startRow, c.startColumn);
        ChildOutput output(kLightGreyOnBlack);

        EXPECT_EQ(output.apply(c.bytes, screen), c.bells);

        EXPECT_EQ(screen.row(), c.endRow);
        EXPECT_EQ(screen.column(), c.endColumn);
        // Only the listed rows are compared; a case with an empty list checks the position and the
        // bells alone.
        for (const RowExpectation& expected : c.rows)
            EXPECT_EQ(rowTrimmed(screen, expected.row), expected.text) << "row " << expected.row;
    }
}

TEST(ChildOutput, GraphicRenditionMapsOntoPcColours) {
    struct Case {
        const char* name;
        std::uint8_t start;
        std::string bytes;
        std::uint8_t expected;
    };
    // Escape sequences number colours with red as 1 and blue as 4, the PC the other way round, so
    // the two bits swap: cyan 6 on magenta 5 becomes 3 on 5, or 0x53. Bold adds 8 to the
    // foreground. The top bit means blink, so a bright background has no place there and 101 gives
    // plain red, 0x47. A reset goes to 0x07, not to the colours the console started with.
    const Case cases[] = {
        {"console colours", 0x1E, "X", 0x1E},
        {"red is PC 4", 0x07, "\x1b[31mX", 0x04},
        {"blue is PC 1, bold brightens", 0x07, "\x1b[1;34mX", 0x09},
        {"bright yellow is PC 14", 0x07, "\x1b[93mX", 0x0E},
        {"cyan on magenta", 0x07, "\x1b[36;45mX", 0x53},
        {"background kept from the console", 0x17, "\x1b[32mX", 0x12},
        {"bright background shows as normal", 0x07, "\x1b[101mX", 0x47},
        {"reset", 0x1E, "\x1b[31;42m\x1b[0mX", 0x07},
        {"empty parameter resets", 0x1E, "\x1b[31m\x1b[mX", 0x07},
        {"normal intensity", 0x07, "\x1b[31;1m\x1b[22mX", 0x04},
        {"default colours", 0x1E, "\x1b[39;49mX", 0x07},
        {"blink", 0x07, "\x1b[5mX", 0x87},
        {"blink off", 0x07, "\x1b[5m\x1b[25mX", 0x07},
        {"reverse", 0x07, "\x1b[7mX", 0x70},
        {"indexed bright blue", 0x07, "\x1b[38;5;12mX", 0x09},
        {"indexed background", 0x07, "\x1b[48;5;1mX", 0x47},
        {"direct colour skipped whole", 0x07, "\x1b[38;2;10;20;30;31mX", 0x04},
        {"colon sub-parameters", 0x07, "\x1b[38:5:4mX", 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        ChildOutput output(c.start);
        output.apply(c.bytes, screen);
        EXPECT_EQ(screen.at(1, 1).code, 'X');
        // Cast to int so that a failure prints numbers rather than characters.
        EXPECT_EQ(static_cast<int>(screen.at(1, 1).attribute), static_cast<int>(c.expected));
    }
}

TEST(ChildOutput, SequencesAndCharactersSplitAcrossReadsAreCompleted) {
    const std::string bytes = "\x1b[31mR\x1b[10;4H\xc3\xa9\x1b]0;t\aE";
    Screen whole;
    ChildOutput(kLightGreyOnBlack).apply(bytes, whole);
    // The splits fall at each inner byte boundary, including within the colour sequence, between
    // the two bytes of é and inside the title.
    for (std::size_t split = 1; split < bytes.size(); ++split) {
        SCOPED_TRACE(split);
        Screen pieces;
        // Both parts must go through the same object, since it holds what the first part left
        // unfinished.
        ChildOutput output(kLightGreyOnBlack);
        output.apply(bytes.substr(0, split), pieces);
        output.apply(bytes.substr(split), pieces);
        EXPECT_EQ(pieces, whole);
    }
    // Equal screens could still be equally wrong, so the unsplit result is pinned too: a red R, é
    // as code 0x82, and E right beside it because the title draws nothing.
    EXPECT_EQ(whole.at(1, 1).attribute, 0x04);
    EXPECT_EQ(whole.at(10, 4).code, 0x82);
    EXPECT_EQ(whole.at(10, 5).code, 'E');
}

TEST(ChildOutput, ArbitraryBytesNeverTakeThePrintPositionOffTheScreen) {
    // Bytes drawn mostly from what escape sequences are made of.
    const std::string alphabet = "\x1b[];?0123456789;;HJKABCDfGdm\r\n\b\t\a\x18\xc3\xa9\xe2\x82 x";
    // The fixed seed makes a failing run repeatable.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> anyByte(0, 255);
    Screen screen;
    // Kept for all the chunks, so sequences left open at the end of one chunk run on into the
    // next.
    ChildOutput output(kLightGreyOnBlack);
    for (int chunk = 0; chunk < 2000; ++chunk) {
        std::string bytes;
        // Every fourth chunk takes bytes from the full range; the others use the alphabet, where
        // complete sequences are far more likely to form.
        for (int i = 0; i < 64; ++i)
            bytes.push_back(chunk % 4 == 0 ? static_cast<char>(anyByte(random))
                                           : alphabet[pick(random)]);
        output.apply(bytes, screen);
        ASSERT_GE(screen.row(), 1);
        ASSERT_LE(screen.row(), kRows);
        ASSERT_GE(screen.column(), 1);
        // One past the last column is allowed, as that is the pending wrap.
        ASSERT_LE(screen.column(), kColumns + 1);
    }
}

}  // namespace
}  // namespace vorsk
