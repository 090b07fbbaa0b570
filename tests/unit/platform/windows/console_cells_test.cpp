// The screen model as console cells: glyphs, attributes as they are, cells
// read back from the console, and which parts of which rows are written.
#include "platform/windows/console_cells.h"

#include <gtest/gtest.h>

namespace vorsk {
namespace {

TEST(ConsoleCells, GlyphsAndAttributeBytes) {
    struct Case {
        std::uint8_t code;
        std::uint8_t attribute;
        wchar_t glyph;
    };
    const Case cases[] = {
        {'A', 0x07, L'A'},
        {0, 0x07, L' '},         // code 0 shows as a space
        {1, 0x1F, L'\u263A'},    // the pictures of control codes
        {13, 0x07, L'\u266A'},
        {127, 0x07, L'\u2302'},
        {130, 0x4E, L'\u00E9'},
        {176, 0x9C, L'\u2591'},  // high bit: a bright background, not blink
        {219, 0xF0, L'\u2588'},
        {255, 0x07, L'\u00A0'},
    };
    for (const Case& c : cases) {
        const CHAR_INFO info = consoleCell(Cell{c.code, c.attribute});
        EXPECT_EQ(info.Char.UnicodeChar, c.glyph) << int(c.code);
        EXPECT_EQ(info.Attributes, c.attribute) << int(c.code);
        // And back, as a command's output is read from the console.
        const Cell back = cellFromConsole(info);
        EXPECT_EQ(back.attribute, c.attribute) << int(c.code);
        EXPECT_EQ(back.code, c.code == 0 ? ' ' : c.code) << int(c.code);
    }
}

TEST(ConsoleCells, CellsReadBackThatTheCodePageLacks) {
    CHAR_INFO euro{};
    euro.Char.UnicodeChar = L'\u20AC';
    euro.Attributes = 0x0107;  // a high byte of flags is not part of the cell
    EXPECT_EQ(cellFromConsole(euro), (Cell{'?', 0x07}));
    CHAR_INFO empty{};
    EXPECT_EQ(cellFromConsole(empty), (Cell{' ', 0x00}));
}

TEST(ConsoleCells, OnlyChangedSpansOfRowsAreWritten) {
    Screen shown;
    Screen next = shown;
    EXPECT_TRUE(changedRows(shown, next).empty());

    next.at(3, 10) = Cell{'x', 0x07};
    next.at(3, 12) = Cell{' ', 0x17};  // a colour change alone counts
    next.at(25, 80) = Cell{'y', 0x07};
    const std::vector<RowChange> changes = changedRows(shown, next);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].row, 3);
    EXPECT_EQ(changes[0].firstColumn, 10);
    EXPECT_EQ(changes[0].lastColumn, 12);
    EXPECT_EQ(changes[1].row, 25);
    EXPECT_EQ(changes[1].firstColumn, 80);
    EXPECT_EQ(changes[1].lastColumn, 80);

    // Nothing known to be shown: every row, whole.
    const std::vector<RowChange> all = changedRows(std::nullopt, next);
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kRows));
    for (const RowChange& change : all) {
        EXPECT_EQ(change.firstColumn, 1);
        EXPECT_EQ(change.lastColumn, kColumns);
    }
}

}  // namespace
}  // namespace vorsk
