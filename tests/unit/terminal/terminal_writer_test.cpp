#include "terminal/terminal_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/cp437.h"

namespace vorsk {
namespace {

// The cursor style the terminals below give back: what a VTE terminal
// reports of its own.
const std::string kOwnStyle = "\x1b[0 q";

TerminalCapabilities withOwnStyle(TerminalCapabilities caps) {
    caps.cursorStyleReset = kOwnStyle;
    return caps;
}

const TerminalCapabilities kSixteen = withOwnStyle({16, true, false});
const TerminalCapabilities kEight = withOwnStyle({8, true, false});
const TerminalCapabilities k256 = withOwnStyle({kXtermColours, true, false});
const TerminalCapabilities kTrue = withOwnStyle({kTrueColour, true, false});
const TerminalCapabilities kLinux{8, true, true};
// An xterm-like terminal with keypad strings and a settable cursor colour.
const TerminalCapabilities kXterm =
    withOwnStyle({kXtermColours, true, false, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", true});
const std::string kTakeXterm = "\x1b[?1h\x1b=\x1b]12;rgb:aa/00/aa\x07";
const std::string kGiveBackXterm = "\x1b[?1l\x1b>\x1b]112;\x07";

// The writer's first frame, taken so that later frames are plain diffs.
TerminalWriter primed(const TerminalCapabilities& caps, const Screen& screen,
                      CursorShape cursor = CursorShape::Hidden) {
    TerminalWriter writer(caps);
    writer.frame(screen, cursor);
    return writer;
}

std::string sgr(std::uint8_t attribute, const TerminalCapabilities& caps = kSixteen) {
    return attributeSequence(attribute, caps);
}

// ---- Palette ------------------------------------------------------------

struct PaletteCase {
    int pc;
    const char* sixteen;  // foreground parameters with 16 colours
    const char* eight;    // ... with 8 colours
    const char* xterm;    // the nearest entry of the 256-colour cube or grey ramp
    const char* rgb;      // the VGA colour
};

const PaletteCase kPalette[] = {
    {0, "30", "30", "16", "0;0;0"},          {1, "34", "34", "19", "0;0;170"},
    {2, "32", "32", "34", "0;170;0"},        {3, "36", "36", "37", "0;170;170"},
    {4, "31", "31", "124", "170;0;0"},       {5, "35", "35", "127", "170;0;170"},
    {6, "33", "33", "130", "170;85;0"},      {7, "37", "37", "248", "170;170;170"},
    {8, "90", "1;30", "240", "85;85;85"},    {9, "94", "1;34", "63", "85;85;255"},
    {10, "92", "1;32", "83", "85;255;85"},   {11, "96", "1;36", "87", "85;255;255"},
    {12, "91", "1;31", "203", "255;85;85"},  {13, "95", "1;35", "207", "255;85;255"},
    {14, "93", "1;33", "227", "255;255;85"}, {15, "97", "1;37", "231", "255;255;255"},
};

// With 256 colours or more: a reset, then foreground and background each in
// a sequence of its own.
TEST(TerminalWriterPalette, ForegroundsInEachColourMode) {
    for (const auto& c : kPalette) {
        SCOPED_TRACE(c.pc);
        const auto attribute = static_cast<std::uint8_t>(c.pc);  // on black
        EXPECT_EQ(sgr(attribute, kSixteen), std::string("\x1b[0;") + c.sixteen + ";40m");
        EXPECT_EQ(sgr(attribute, kEight), std::string("\x1b[0;") + c.eight + ";40m");
        EXPECT_EQ(sgr(attribute, k256),
                  std::string("\x1b[0m\x1b[38;5;") + c.xterm + "m\x1b[48;5;16m");
        EXPECT_EQ(sgr(attribute, kTrue),
                  std::string("\x1b[0m\x1b[38;2;") + c.rgb + "m\x1b[48;2;0;0;0m");
    }
}

TEST(TerminalWriterPalette, BackgroundsUseTheSameOrder) {
    for (const auto& c : kPalette) {
        if (c.pc >= 8) continue;
        SCOPED_TRACE(c.pc);
        const auto attribute = static_cast<std::uint8_t>(7 + c.pc * 16);
        const std::string ansiDigit(1, c.sixteen[1]);
        EXPECT_EQ(sgr(attribute, kSixteen), "\x1b[0;37;4" + ansiDigit + "m");
        EXPECT_EQ(sgr(attribute, kEight), "\x1b[0;37;4" + ansiDigit + "m");
        EXPECT_EQ(sgr(attribute, k256),
                  std::string("\x1b[0m\x1b[38;5;248m\x1b[48;5;") + c.xterm + "m");
        EXPECT_EQ(sgr(attribute, kTrue),
                  std::string("\x1b[0m\x1b[38;2;170;170;170m\x1b[48;2;") + c.rgb + "m");
    }
}

TEST(TerminalWriterPalette, AttributeBitSevenBlinks) {
    EXPECT_EQ(sgr(0x80 | 0x4C, kSixteen), "\x1b[0;91;41;5m");
    EXPECT_EQ(sgr(0x80 | 0x4C, kEight), "\x1b[0;1;31;41;5m");
    EXPECT_EQ(sgr(0x80 | 0x4C, k256), "\x1b[0;5m\x1b[38;5;203m\x1b[48;5;124m");
    EXPECT_EQ(sgr(0x80 | 0x4C, kTrue), "\x1b[0;5m\x1b[38;2;255;85;85m\x1b[48;2;170;0;0m");
    EXPECT_EQ(sgr(0x4C, kSixteen), "\x1b[0;91;41m");
}

// ---- Diffing ------------------------------------------------------------

TEST(TerminalWriterDiff, UnchangedModelGivesNoBytes) {
    Screen screen;
    screen.at(2, 1) = Cell{'S', 0x07};
    for (CursorShape shape :
         {CursorShape::Hidden, CursorShape::Underline, CursorShape::HalfBlock}) {
        SCOPED_TRACE(static_cast<int>(shape));
        TerminalWriter writer = primed(kSixteen, screen, shape);
        EXPECT_EQ(writer.frame(screen, shape), "");
        // Rewriting a cell with what it already holds is no change either.
        screen.at(2, 1) = Cell{'S', 0x07};
        EXPECT_EQ(writer.frame(screen, shape), "");
    }
}

TEST(TerminalWriterDiff, BlanksInAnotherForegroundNeedNoRedraw) {
    Screen screen;
    for (int row = 1; row <= kRows; ++row) screen.fillRow(row, ' ', 0x00);
    TerminalWriter writer = primed(kSixteen, screen);
    // Cleared again after a caption in light magenta on black.
    for (int row = 1; row <= kRows; ++row) screen.fillRow(row, ' ', 0x0D);
    EXPECT_EQ(writer.frame(screen, CursorShape::Hidden), "");
    // Another background is a change.
    screen.fillRow(3, ' ', 0x1D);
    EXPECT_NE(writer.frame(screen, CursorShape::Hidden), "");
    // So is a visible character on a blank.
    screen.at(4, 1) = Cell{'x', 0x0D};
    EXPECT_NE(writer.frame(screen, CursorShape::Hidden), "");
}

TEST(TerminalWriterDiff, ChangedCellsAreMovedToOnlyWhenNotAdjacent) {
    struct Change {
        int row, column;
        char code;
    };
    struct Case {
        const char* name;
        std::vector<Change> changes;
        std::string expected;
    };
    const Case cases[] = {
        {"one cell", {{5, 10, 'X'}}, "\x1b[5;10HX"},
        {"a run", {{5, 10, 'X'}, {5, 11, 'Y'}, {5, 12, 'Z'}}, "\x1b[5;10HXYZ"},
        {"a gap", {{5, 10, 'X'}, {5, 20, 'Y'}}, "\x1b[5;10HX\x1b[5;20HY"},
        // Autowrap is off: after column 80 the cursor stays there.
        {"across a row end", {{5, 80, 'X'}, {6, 1, 'Y'}}, "\x1b[5;80HX\x1b[6;1HY"},
        {"the last cell", {{25, 80, 'X'}}, "\x1b[25;80HX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        TerminalWriter writer = primed(kSixteen, screen);
        for (const auto& change : c.changes)
            screen.at(change.row, change.column) =
                Cell{static_cast<std::uint8_t>(change.code), 0x07};
        EXPECT_EQ(writer.frame(screen, CursorShape::Hidden), c.expected);
    }
}

TEST(TerminalWriterDiff, ColoursAreSentOnlyWhereTheyChange) {
    Screen screen;
    TerminalWriter writer = primed(kSixteen, screen);
    screen.at(3, 1) = Cell{'A', 0x4C};
    screen.at(3, 2) = Cell{'B', 0x4C};
    screen.at(3, 3) = Cell{'C', 0x07};
    EXPECT_EQ(writer.frame(screen, CursorShape::Hidden),
              "\x1b[3;1H" + sgr(0x4C) + "AB" + sgr(0x07) + "C");
    // The terminal still writes in 7 on 0.
    screen.at(3, 5) = Cell{'D', 0x07};
    EXPECT_EQ(writer.frame(screen, CursorShape::Hidden), "\x1b[3;5HD");
    // Only the colour changed: the cell is written again in its new colours.
    screen.at(3, 5) = Cell{'D', 0x1F};
    EXPECT_EQ(writer.frame(screen, CursorShape::Hidden), "\x1b[3;5H" + sgr(0x1F) + "D");
}

TEST(TerminalWriterDiff, GlyphsFollowTheCodePage) {
    Screen screen;
    screen.at(1, 1) = Cell{0xC4, 0x07};
    screen.at(1, 2) = Cell{0x01, 0x07};
    for (bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8);
        TerminalWriter writer(TerminalCapabilities{16, utf8, false});
        Screen blank;
        writer.frame(blank, CursorShape::Hidden);
        const std::string expected =
            utf8 ? std::string(cp437ToUtf8(0xC4)) + std::string(cp437ToUtf8(0x01))
                 : std::string{cp437ToAscii(0xC4), cp437ToAscii(0x01)};
        EXPECT_EQ(writer.frame(screen, CursorShape::Hidden), "\x1b[1;1H" + expected);
    }
}

// A typed character the code page lacks shows as itself where it takes one
// cell, and otherwise (wide, combining, no UTF-8, text that made no
// character) as the one stand-in glyph.
TEST(TerminalWriterDiff, TypedTextBeyondTheCodePage) {
    struct Case {
        const char* what;
        char32_t typed;
        bool utf8;
        std::string shown;
    };
    const Case cases[] = {
        {"Cyrillic", typedBeyond(0x0418), true, "\xd0\x98"},
        {"the euro sign", typedBeyond(0x20AC), true, "\xe2\x82\xac"},
        {"CJK, two cells wide", typedBeyond(0x904A), true, "\xef\xbf\xbd"},
        {"a combining acute", typedBeyond(0x0301), true, "\xef\xbf\xbd"},
        {"a C1 control", typedBeyond(0x85), true, "\xef\xbf\xbd"},
        {"broken UTF-8", kUnkept, true, "\xef\xbf\xbd"},
        {"Cyrillic without UTF-8", typedBeyond(0x0418), false, "?"},
    };
    for (const Case& c : cases) {
        TerminalWriter writer(TerminalCapabilities{16, c.utf8, false});
        Screen blank;
        writer.frame(blank, CursorShape::Hidden);
        Screen screen;
        screen.writeTyped(c.typed, 0x07);
        EXPECT_EQ(writer.frame(screen, CursorShape::Hidden), "\x1b[1;1H" + c.shown) << c.what;
    }
}

// ---- Cursor -------------------------------------------------------------

TEST(TerminalWriterCursor, ShapesAndTheirSequences) {
    struct Case {
        CursorShape shape;
        bool linuxConsole;
        std::string sequence;
        bool underlineInThemeColour = false;
    };
    const Case cases[] = {
        {CursorShape::Underline, false, "\x1b[4 q"},
        {CursorShape::HalfBlock, false, "\x1b[2 q"},
        {CursorShape::Underline, true, "\x1b[?2c"},
        {CursorShape::HalfBlock, true, "\x1b[?4c"},
        // An underline the terminal would draw in its theme's colour becomes
        // a blinking block; insert mode keeps the steady one.
        {CursorShape::Underline, false, "\x1b[1 q", true},
        {CursorShape::HalfBlock, false, "\x1b[2 q", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        Screen screen;
        screen.moveTo(7, 12);
        TerminalCapabilities caps = withOwnStyle({16, true, c.linuxConsole});
        caps.underlineInThemeColour = c.underlineInThemeColour;
        TerminalWriter writer = primed(caps, screen);
        EXPECT_EQ(writer.frame(screen, c.shape), "\x1b[7;12H" + c.sequence + "\x1b[?25h");
        EXPECT_EQ(writer.frame(screen, c.shape), "");
        EXPECT_EQ(writer.frame(screen, CursorShape::Hidden), "\x1b[?25l");
    }
}

// A shape is set only where the terminal's own style can be given back:
// never one the terminal did not have. What it reported replaces terminfo's
// Se.
TEST(TerminalWriterCursor, ShapesOnlyWhereTheOwnStyleCanBeGivenBack) {
    Screen screen;
    screen.moveTo(3, 3);
    TerminalCapabilities unknown{16, true, false};
    unknown.drawInsertCursor = true;
    TerminalWriter plain = primed(unknown, screen);
    std::string out = plain.frame(screen, CursorShape::Underline);
    out += plain.frame(screen, CursorShape::HalfBlock);
    EXPECT_EQ(out.find(" q"), std::string::npos) << out;
    EXPECT_EQ(plain.finish(screen).find(" q"), std::string::npos);
    EXPECT_EQ(plain.emergencyFinish().find(" q"), std::string::npos);

    TerminalCapabilities fromTerminfo{16, true, false};
    fromTerminfo.cursorStyleReset = "\x1b[2 q";
    TerminalWriter reported = primed(fromTerminfo, screen);
    EXPECT_FALSE(reported.shapeSent());
    EXPECT_NE(reported.frame(screen, CursorShape::Underline).find("\x1b[4 q"), std::string::npos);
    EXPECT_TRUE(reported.shapeSent());
    EXPECT_EQ(reported.emergencyFinish(), "\x1b[0m\x1b[?7h\x1b[2 q\x1b[?25h\x1b[25;1H\r\n");
    reported.setOwnCursorStyle("\x1b[1 q");
    EXPECT_EQ(reported.finish(screen), "\x1b[0m\x1b[?7h\x1b[3;3H\x1b[J\x1b[1 q\x1b[?25h");
}

TEST(TerminalWriterCursor, HiddenWhileCellsAreWrittenThenShownAgain) {
    Screen screen;
    screen.moveTo(4, 6);
    TerminalWriter writer = primed(kSixteen, screen, CursorShape::Underline);
    screen.at(4, 5) = Cell{'a', 0x07};
    // The shape is already set, and so are the colours: no DECSCUSR, no SGR.
    EXPECT_EQ(writer.frame(screen, CursorShape::Underline), "\x1b[?25l\x1b[4;5Ha\x1b[?25h");
    // A move of the print position alone moves the visible cursor.
    screen.moveTo(4, 7);
    EXPECT_EQ(writer.frame(screen, CursorShape::Underline), "\x1b[4;7H");
    // A new shape is sent once.
    EXPECT_EQ(writer.frame(screen, CursorShape::HalfBlock), "\x1b[2 q");
}

// Where the terminal is not known to take the shapes, the insert cursor is
// the cell under it in reverse video; the real cursor stays there, hidden.
TEST(TerminalWriterCursor, InsertCursorDrawnWhereShapesAreNotKnownToShow) {
    TerminalCapabilities caps = kSixteen;
    caps.drawInsertCursor = true;
    Screen screen;
    screen.at(2, 5) = Cell{'d', 0x07};
    screen.moveTo(2, 5);
    TerminalWriter writer = primed(caps, screen);
    EXPECT_EQ(writer.frame(screen, CursorShape::HalfBlock),
              "\x1b[2;5H" + sgr(0x70) + "d\x1b[2;5H\x1b[2 q");
    // Overwrite mode: the cell as it is, the real cursor shown.
    EXPECT_EQ(writer.frame(screen, CursorShape::Underline),
              sgr(0x07) + "d\x1b[2;5H\x1b[4 q\x1b[?25h");
    // Moving on in insert mode: the old cell back, the new one reversed.
    writer.frame(screen, CursorShape::HalfBlock);
    screen.at(2, 6) = Cell{'x', 0x1E};
    screen.moveTo(2, 6);
    EXPECT_EQ(writer.frame(screen, CursorShape::HalfBlock),
              sgr(0x07) + "d" + sgr(0x61) + "x\x1b[2;6H");
    // Once the terminal shows that it takes the shapes, the real cursor.
    writer.setDrawInsertCursor(false);
    EXPECT_EQ(writer.frame(screen, CursorShape::HalfBlock), sgr(0x1E) + "x\x1b[2;6H\x1b[?25h");
}

TEST(TerminalWriterCursor, PendingWrapShowsAtColumnEighty) {
    Screen screen;
    screen.moveTo(9, 81);
    TerminalWriter writer = primed(kSixteen, screen);
    EXPECT_EQ(writer.frame(screen, CursorShape::Underline), "\x1b[9;80H\x1b[4 q\x1b[?25h");
}

// ---- Full redraw, notice and finish -------------------------------------

TEST(TerminalWriterRedraw, FullFrameClearsFirstThenDrawsEveryCell) {
    Screen screen;
    screen.fillRow(1, 'B', 0x4C);
    TerminalWriter writer(kSixteen);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const std::string out = writer.frame(screen, CursorShape::Hidden);
        const std::string opening = "\x1b[?25l\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
        ASSERT_EQ(out.substr(0, opening.size()), opening);
        const std::string firstCells = sgr(0x4C) + "BBBB";
        EXPECT_EQ(out.substr(opening.size(), firstCells.size()), firstCells);
        // 80 Bs and 1920 blanks: every cell, none skipped.
        std::size_t glyphs = 0;
        for (std::size_t i = opening.size(); i < out.size(); ++i) {
            if (out[i] == '\x1b') {
                while (i < out.size() && !std::isalpha(static_cast<unsigned char>(out[i]))) ++i;
                continue;
            }
            ++glyphs;
        }
        EXPECT_EQ(glyphs, static_cast<std::size_t>(kRows * kColumns));
        writer.invalidate();
    }
}

TEST(TerminalWriterRedraw, InvalidateSendsTheShapeAgain) {
    Screen screen;
    TerminalWriter writer = primed(kSixteen, screen, CursorShape::Underline);
    writer.invalidate();
    const std::string out = writer.frame(screen, CursorShape::Underline);
    EXPECT_NE(out.find("\x1b[4 q"), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 6), "\x1b[?25h");
}

TEST(TerminalWriterRedraw, TooSmallNoticeThenFullRedraw) {
    Screen screen;
    TerminalWriter writer = primed(kSixteen, screen);
    const std::string notice = writer.tooSmallNotice(10, 50);
    EXPECT_NE(notice.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(notice.find("80 columns by 25 rows"), std::string::npos);
    EXPECT_NE(notice.find("\x1b[4;12HNeeds"), std::string::npos);  // centred in 50x10
    EXPECT_NE(notice.find("\x1b[5;7HThis window has 50 columns by 10 rows."), std::string::npos);
    EXPECT_NE(notice.find("\x1b[6;14HEsc, Q or Ctrl+C quits."), std::string::npos);
    EXPECT_EQ(writer.tooSmallNotice(1, 50).find("quits"), std::string::npos) << "no row for it";
    // Never wider than the terminal, so nothing wraps or scrolls.
    const std::string tiny = writer.tooSmallNotice(3, 10);
    EXPECT_NE(tiny.find("\x1b[1;1HNeeds 80 c"), std::string::npos);
    EXPECT_NE(tiny.find("\x1b[2;1HThis windo"), std::string::npos);
    EXPECT_EQ(tiny.find("Needs 80 co"), std::string::npos);
    // The cursor is hidden already; the next frame clears and draws all.
    const std::string redraw = "\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
    EXPECT_EQ(writer.frame(screen, CursorShape::Hidden).substr(0, redraw.size()), redraw);
}

TEST(TerminalWriterFinish, GivesTheTerminalBackAtThePrintPosition) {
    Screen screen;
    screen.moveTo(4, 1);
    TerminalWriter writer = primed(kSixteen, screen);
    EXPECT_EQ(writer.finish(screen), "\x1b[0m\x1b[?7h\x1b[4;1H\x1b[J\x1b[?25h");

    TerminalWriter shaped = primed(kSixteen, screen, CursorShape::HalfBlock);
    EXPECT_EQ(shaped.finish(screen), "\x1b[0m\x1b[?7h\x1b[4;1H\x1b[J\x1b[0 q\x1b[?25h");

    TerminalWriter linuxConsole = primed(kLinux, screen, CursorShape::HalfBlock);
    EXPECT_EQ(linuxConsole.finish(screen), "\x1b[0m\x1b[?7h\x1b[4;1H\x1b[J\x1b[?0c\x1b[?25h");
}

// The program's black cells would stay black on a light theme: from the
// print position on, or past the last cell that shows something, the
// terminal's own background takes over; nothing drawn is erased.
TEST(TerminalWriterFinish, BlankCellsBelowTakeTheTerminalsBackground) {
    struct Case {
        const char* what;
        int cursorRow, cursorColumn;
        std::vector<std::pair<int, int>> shown;  // cells with a glyph
        bool redRowTwo;                          // row 2 blank, on red
        std::string expected;                    // after the colour reset and autowrap
    };
    const Case cases[] = {
        {"banner above the print position", 4, 1, {{1, 1}, {3, 80}}, false, "\x1b[4;1H\x1b[J"},
        {"mid-row: the rest of the row too", 3, 6, {{3, 5}}, false, "\x1b[3;6H\x1b[J"},
        {"something below: erased only past it",
         4,
         1,
         {{10, 1}},
         false,
         "\x1b[10;2H\x1b[J\x1b[4;1H"},
        {"a coloured blank row counts as drawn", 1, 1, {}, true, "\x1b[3;1H\x1b[J\x1b[1;1H"},
        {"the last cell drawn: nothing to erase", 3, 1, {{25, 80}}, false, "\x1b[3;1H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen screen;
        for (const auto& [row, column] : c.shown) screen.at(row, column) = Cell{'x', 0x07};
        if (c.redRowTwo) screen.fillRow(2, ' ', 0x47);
        screen.moveTo(c.cursorRow, c.cursorColumn);
        TerminalWriter writer = primed(kSixteen, screen);
        EXPECT_EQ(writer.finish(screen), "\x1b[0m\x1b[?7h" + c.expected + "\x1b[?25h");
    }
}

TEST(TerminalWriterFinish, EmergencyFinishLeavesTheCursorBelowTheScreen) {
    Screen screen;
    TerminalWriter writer = primed(kSixteen, screen);
    EXPECT_EQ(writer.emergencyFinish(), "\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H\r\n");
    writer.frame(screen, CursorShape::Underline);
    EXPECT_EQ(writer.emergencyFinish(), "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[25;1H\r\n");
}

// ---- Keypad mode and cursor colour -------------------------------------

// Taken with every full redraw (a stop gave them back) and given back at
// every ending, the signal handlers' included.
TEST(TerminalWriterModes, TakenWithEachFullRedrawAndGivenBackAtEachEnding) {
    Screen screen;
    screen.moveTo(4, 1);
    TerminalWriter writer(kXterm);
    EXPECT_EQ(writer.frame(screen, CursorShape::Underline).substr(0, 6 + kTakeXterm.size()),
              "\x1b[?25l" + kTakeXterm);
    screen.at(3, 3) = Cell{'x', 0x07};
    EXPECT_EQ(writer.frame(screen, CursorShape::Underline).find("\x1b[?1h"), std::string::npos)
        << "not in a frame of changes";
    writer.invalidate();
    EXPECT_NE(writer.frame(screen, CursorShape::Underline).find(kTakeXterm), std::string::npos);
    EXPECT_NE(writer.tooSmallNotice(10, 50).find(kTakeXterm), std::string::npos);
    EXPECT_EQ(writer.emergencyFinish(),
              "\x1b[0m\x1b[?7h\x1b[0 q" + kGiveBackXterm + "\x1b[?25h\x1b[25;1H\r\n");
    EXPECT_EQ(writer.finish(screen),
              "\x1b[0m\x1b[?7h\x1b[4;1H\x1b[J\x1b[0 q" + kGiveBackXterm + "\x1b[?25h");
}

TEST(TerminalWriterModes, NoneWhereTheTerminalHasNone) {
    Screen screen;
    TerminalWriter writer(kLinux);
    std::string out = writer.frame(screen, CursorShape::Underline);
    out += writer.tooSmallNotice(10, 50);
    out += writer.finish(screen);
    out += writer.emergencyFinish();
    EXPECT_EQ(out.find("\x1b]"), std::string::npos);
    EXPECT_EQ(out.find("\x1b="), std::string::npos);
    EXPECT_EQ(out.find("\x1b[?1h"), std::string::npos);
}

// ---- Replayed on a model terminal ---------------------------------------

// Just enough of a terminal to replay the writer's output: cursor moves,
// clears, SGR (kept as its text), DEC modes and UTF-8 glyphs.
class ModelTerminal {
public:
    struct Shown {
        std::string glyph = " ";
        std::string colours = "";
    };

    void apply(const std::string& bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            if (bytes[i] == '\x1b') {
                i = escape(bytes, i);
                continue;
            }
            std::size_t length = utf8Length(static_cast<unsigned char>(bytes[i]));
            glyph(bytes.substr(i, length));
            i += length;
        }
    }

    const Shown& at(int r, int c) const { return cells_[(r - 1) * kColumns + c - 1]; }
    int row = 1, column = 1;
    bool visible = true;
    bool autowrap = true;
    bool glyphWhileVisible = false;
    bool glyphWithAutowrap = false;

private:
    static std::size_t utf8Length(unsigned char lead) {
        if (lead >= 0xF0) return 4;
        if (lead >= 0xE0) return 3;
        if (lead >= 0xC0) return 2;
        return 1;
    }

    std::size_t escape(const std::string& bytes, std::size_t i) {
        if (bytes[i + 1] == ']') return bytes.find('\x07', i) + 1;  // OSC, to BEL
        if (bytes[i + 1] != '[') return i + 2;                      // ESC = and the like
        std::size_t end = i + 2;
        while (end < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[end]))) ++end;
        const std::string body = bytes.substr(i + 2, end - i - 2);
        const char final = bytes[end];
        if (final == 'H') {
            row = 1;
            column = 1;
            if (!body.empty()) std::sscanf(body.c_str(), "%d;%d", &row, &column);
        } else if (final == 'J') {
            for (auto& cell : cells_) cell = Shown{" ", colours_};
        } else if (final == 'm') {
            // A reset starts the colours anew; further sequences add to them.
            const std::string sequence = bytes.substr(i, end - i + 1);
            colours_ = body == "0" || body.starts_with("0;") ? sequence : colours_ + sequence;
        } else if (body == "?25") {
            visible = final == 'h';
        } else if (body == "?7") {
            autowrap = final == 'h';
        }
        return end + 1;
    }

    void glyph(const std::string& text) {
        if (visible) glyphWhileVisible = true;
        if (autowrap) glyphWithAutowrap = true;
        cells_[(row - 1) * kColumns + column - 1] = Shown{text, colours_};
        if (column < kColumns) ++column;
    }

    std::vector<Shown> cells_ = std::vector<Shown>(kRows * kColumns);
    std::string colours_;
};

// Whether the model terminal shows the screen and the cursor; the first
// difference is reported.
::testing::AssertionResult shows(const ModelTerminal& terminal, const Screen& screen,
                                 CursorShape cursor, const TerminalCapabilities& caps) {
    std::vector<std::string> colours, glyphs;
    for (int code = 0; code < 256; ++code) {
        colours.push_back(attributeSequence(static_cast<std::uint8_t>(code), caps));
        glyphs.emplace_back(cp437ToUtf8(static_cast<std::uint8_t>(code)));
    }
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column) {
            const Cell& cell = screen.at(row, column);
            const auto& shown = terminal.at(row, column);
            if (shown.glyph == glyphs[cell.code] && shown.colours == colours[cell.attribute])
                continue;
            // A blank may keep another foreground: only its background shows.
            const auto isBlank = [&](std::uint8_t code) {
                return code == ' ' || code == 0 || code == 255;
            };
            bool looksAlike = false;
            for (int other = 0; other < 256 && isBlank(cell.code); ++other)
                for (int attribute = 0; attribute < 256; ++attribute)
                    looksAlike = looksAlike || (isBlank(static_cast<std::uint8_t>(other)) &&
                                                shown.glyph == glyphs[other] &&
                                                (attribute & 0x70) == (cell.attribute & 0x70) &&
                                                shown.colours == colours[attribute]);
            if (!looksAlike)
                return ::testing::AssertionFailure() << "cell " << row << "," << column;
        }
    if (terminal.visible != (cursor != CursorShape::Hidden))
        return ::testing::AssertionFailure() << "cursor visibility";
    if (cursor != CursorShape::Hidden &&
        (terminal.row != screen.row() || terminal.column != std::min(screen.column(), kColumns)))
        return ::testing::AssertionFailure()
               << "cursor at " << terminal.row << "," << terminal.column;
    return ::testing::AssertionSuccess();
}

TEST(TerminalWriterReplay, RandomEditsAlwaysShowTheModel) {
    for (const auto& caps : {kSixteen, kEight, k256, kTrue, kXterm}) {
        std::mt19937 random(1234);
        Screen screen;
        TerminalWriter writer(caps);
        ModelTerminal terminal;
        const CursorShape shapes[] = {CursorShape::Hidden, CursorShape::Underline,
                                      CursorShape::HalfBlock};
        for (int step = 0; step < 80; ++step) {
            SCOPED_TRACE(step);
            const int edits = static_cast<int>(random() % 12);
            for (int e = 0; e < edits; ++e) {
                const int row = static_cast<int>(random() % kRows) + 1;
                const int column = static_cast<int>(random() % kColumns) + 1;
                screen.at(row, column) = Cell{static_cast<std::uint8_t>(random() % 256),
                                              static_cast<std::uint8_t>(random() % 256)};
            }
            if (random() % 8 == 0) screen.scrollWindowUp(0x1E);
            screen.moveTo(static_cast<int>(random() % kRows) + 1,
                          static_cast<int>(random() % (kColumns + 1)) + 1);
            const CursorShape cursor = shapes[random() % 3];
            if (step % 40 == 39) writer.invalidate();
            terminal.glyphWhileVisible = false;
            terminal.apply(writer.frame(screen, cursor));
            EXPECT_FALSE(terminal.glyphWhileVisible) << "cursor visible during the frame";
            EXPECT_FALSE(terminal.glyphWithAutowrap) << "a glyph written with autowrap on";
            ASSERT_TRUE(shows(terminal, screen, cursor, caps));
        }
    }
}

}  // namespace
}  // namespace vorsk
