// The screen model as console cells: glyphs, attributes as they are, cells
// read back from the console, and which parts of which rows are written.
#include "platform/windows/console_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorsk {
namespace {

TEST(ConsoleCells, GlyphsAndAttributeBytes) {
    struct Case {
        std::uint8_t code;
        std::uint8_t attribute;
        wchar_t glyph;
    };
    const Case cases[] = {
        {'A', 0x07, L'A'},      {0, 0x07, L' '},  // code 0 shows as a space
        {1, 0x1F, L'\u263A'},                     // the pictures of control codes
        {13, 0x07, L'\u266A'},  {127, 0x07, L'\u2302'},
        {130, 0x4E, L'\u00E9'}, {176, 0x9C, L'\u2591'},  // high bit: a bright background, not blink
        {219, 0xF0, L'\u2588'}, {255, 0x07, L'\u00A0'},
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

// A typed character the code page lacks shows as itself where one cell
// draws it, otherwise as the replacement character.
TEST(ConsoleCells, TypedTextBeyondTheCodePage) {
    struct Case {
        char32_t typed;
        wchar_t glyph;
    };
    const Case cases[] = {
        {typedBeyond(0x20AC), L'\u20AC'},  {typedBeyond(0x0418), L'\u0418'},
        {typedBeyond(0x904A), L'\uFFFD'},  {typedBeyond(0x0301), L'\uFFFD'},
        {typedBeyond(0x1F600), L'\uFFFD'}, {kUnkept, L'\uFFFD'},
    };
    for (const Case& c : cases) {
        Screen screen;
        screen.writeTyped(c.typed, 0x07);
        EXPECT_EQ(consoleCell(screen.at(1, 1)).Char.UnicodeChar, c.glyph)
            << static_cast<unsigned>(c.typed);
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

// wine's console passes neither cursor sizes nor window sizes through, so
// these are checked here rather than end to end.
TEST(ConsoleCursor, ShapesInPercentOfTheCell) {
    struct Case {
        CursorShape shape;
        DWORD found;
        BOOL visible;
        DWORD size;
    };
    const Case cases[] = {
        {CursorShape::Underline, 25, TRUE, 13},  // the bottom line of eight
        {CursorShape::HalfBlock, 25, TRUE, 50},
        {CursorShape::Hidden, 25, FALSE, 25},  // hiding keeps the size found
        {CursorShape::Hidden, 0, FALSE, 13},   // none found: a valid size all the same
    };
    for (const Case& c : cases) {
        const CONSOLE_CURSOR_INFO info = cursorFor(c.shape, c.found);
        EXPECT_EQ(info.bVisible, c.visible) << static_cast<int>(c.shape);
        EXPECT_EQ(info.dwSize, c.size) << static_cast<int>(c.shape);
    }
}

std::wstring rowText(const std::vector<CHAR_INFO>& cells, int columns, int row) {
    std::wstring text;
    for (int column = 0; column < columns; ++column)
        text.push_back(cells[static_cast<std::size_t>(row * columns + column)].Char.UnicodeChar);
    return text;
}

TEST(ConsoleWindowSize, NoticeWhileSmallerThan80By25) {
    EXPECT_FALSE(windowTooSmall(25, 80));
    EXPECT_FALSE(windowTooSmall(50, 120));
    EXPECT_TRUE(windowTooSmall(24, 80));
    EXPECT_TRUE(windowTooSmall(25, 79));

    const std::vector<CHAR_INFO> notice = tooSmallNotice(24, 60);
    ASSERT_EQ(notice.size(), 24u * 60u);
    EXPECT_EQ(rowText(notice, 60, 10),
              std::wstring(16, L' ') + L"Needs 80 columns by 25 rows." + std::wstring(16, L' '));
    EXPECT_EQ(rowText(notice, 60, 11), std::wstring(11, L' ') +
                                           L"This window has 60 columns by 24 rows." +
                                           std::wstring(11, L' '));
    EXPECT_EQ(rowText(notice, 60, 12),
              std::wstring(18, L' ') + L"Esc, Q or Ctrl+C quits." + std::wstring(19, L' '));
    for (int row : {0, 9, 13, 23})
        EXPECT_EQ(rowText(notice, 60, row), std::wstring(60, L' ')) << row;
    for (const CHAR_INFO& cell : notice) EXPECT_EQ(cell.Attributes, 0x07);

    // Narrower than the notice: cut, never wrapped.
    const std::vector<CHAR_INFO> narrow = tooSmallNotice(3, 10);
    EXPECT_EQ(rowText(narrow, 10, 0), L"Needs 80 c");
    EXPECT_EQ(rowText(narrow, 10, 1), L"This windo");
    EXPECT_EQ(rowText(narrow, 10, 2), L"Esc, Q or ");
    // One row: the notice alone.
    const std::vector<CHAR_INFO> flat = tooSmallNotice(1, 40);
    EXPECT_EQ(rowText(flat, 40, 0),
              std::wstring(6, L' ') + L"Needs 80 columns by 25 rows." + std::wstring(6, L' '));
    EXPECT_TRUE(tooSmallNotice(0, 10).empty());
}

}  // namespace
}  // namespace vorsk
