#include <gtest/gtest.h>

#include <string>

#include "core/child_output.h"
#include "core/screen.h"
#include "interpreter/dos/dos_screen_view.h"
#include "interpreter/dos/screen_painter.h"

namespace vorsk::cmd {
namespace {

// What the program's own applier makes of the painted bytes: the operator's
// screen under the program.
Screen applied(const std::string& bytes, const TextScreen& start) {
    Screen screen;
    for (std::size_t i = 0; i < kCells; ++i) {
        const int row = static_cast<int>(i) / kColumns + 1;
        const int column = static_cast<int>(i) % kColumns + 1;
        screen.at(row, column) = start.cells[i];
    }
    ChildOutput output(0x07);
    output.apply(bytes, screen);
    return screen;
}

void expectSame(const Screen& screen, const TextScreen& expected) {
    for (std::size_t i = 0; i < kCells; ++i) {
        const int row = static_cast<int>(i) / kColumns + 1;
        const int column = static_cast<int>(i) % kColumns + 1;
        const Cell& cell = screen.at(row, column);
        ASSERT_EQ(cell.code, expected.cells[i].code) << row << "," << column;
        ASSERT_EQ(cell.attribute, expected.cells[i].attribute) << row << "," << column;
    }
    EXPECT_EQ(screen.row(), expected.row + 1);
    EXPECT_EQ(screen.column(), expected.column + 1);
}

ScreenView shown(const TextScreen& screen, CursorLook cursor = CursorLook::Underline,
                 bool brightBackground = false) {
    ScreenView view = viewOf(screen);
    view.cursor = cursor;
    view.brightBackground = brightBackground;
    return view;
}

TextScreen started() {
    TextScreen screen;
    const std::string text = "Lord II Directory? C:\\GAME";
    for (std::size_t i = 0; i < text.size(); ++i)
        screen.cells[80 + i] = {static_cast<std::uint8_t>(text[i]), 0x0E};
    screen.row = 2;
    return screen;
}

TEST(ScreenPainter, EveryColourAndGlyphArrivesCellForCell) {
    const TextScreen start = started();
    TextScreen tool = start;
    // Every attribute once, bright and blinking ones included, in every
    // corner, with code page glyphs and the last cell of the screen.
    for (int attribute = 0; attribute < 256; ++attribute) {
        tool.cells[400 + attribute] = {static_cast<std::uint8_t>(0xB0 + attribute % 48),
                                       static_cast<std::uint8_t>(attribute)};
    }
    tool.cells[0] = {0x01, 0x4F};
    tool.cells[79] = {'R', 0x02};
    tool.cells[kCells - 1] = {0xDB, 0x9C};
    tool.row = 10;
    tool.column = 3;
    ScreenPainter painter(start, true, true);
    expectSame(applied(painter.paint(shown(tool)), start), tool);
}

TEST(ScreenPainter, PaintsOnlyWhatChangedSinceLastTime) {
    const TextScreen start = started();
    ScreenPainter painter(start, true, true);
    EXPECT_EQ(painter.paint(shown(start)), "");
    TextScreen tool = start;
    tool.cells[85] = {'X', 0x0E};
    EXPECT_EQ(painter.paint(shown(tool)), "\x1b[2;6H\x1b[0;33;40;1mX\x1b[3;1H");
    tool.row = 4;
    EXPECT_EQ(painter.paint(shown(tool)), "\x1b[5;1H");
    EXPECT_EQ(painter.paint(shown(tool)), "");
    EXPECT_EQ(painter.finish(), "\x1b[0m") << "the cursor was never changed";
}

// The cursor hidden, then shown as a block: the terminal's own shape is
// left alone until a tool wants a block, and given back at the end, where
// whoever owns the terminal gives its own shape back after us; elsewhere
// the shape is never touched, only the hiding is mirrored.
TEST(ScreenPainter, CursorHidingIsMirroredAndTheShapeOnlyWhereItIsGivenBack) {
    struct Case {
        bool shapes;
        const char* block;
        const char* underline;
        const char* finish;
    };
    for (const Case& c : {Case{true, "\x1b[1 q", "\x1b[?25h\x1b[3 q", "\x1b[0m\x1b[0 q"},
                          Case{false, "", "\x1b[?25h", "\x1b[0m"}}) {
        SCOPED_TRACE(c.shapes);
        const TextScreen start = started();
        ScreenPainter painter(start, true, c.shapes);
        EXPECT_EQ(painter.paint(shown(start, CursorLook::Hidden)), "\x1b[?25l");
        EXPECT_EQ(painter.finish(), "\x1b[0m\x1b[?25h");
        EXPECT_EQ(painter.paint(shown(start, CursorLook::Underline)), "\x1b[?25h");
        EXPECT_EQ(painter.finish(), "\x1b[0m");
        EXPECT_EQ(painter.paint(shown(start, CursorLook::Block)), c.block);
        EXPECT_EQ(painter.paint(shown(start, CursorLook::Hidden)), "\x1b[?25l");
        EXPECT_EQ(painter.paint(shown(start, CursorLook::Underline)), c.underline);
        EXPECT_EQ(painter.finish(), c.finish);
    }
}

// With blinking off, attribute bit 7 brightens the background: cells with
// it are drawn again when the setting changes, others are not.
TEST(ScreenPainter, BlinkOffDrawsBit7AsABrightBackground) {
    TextScreen start = started();
    start.cells[0] = {'B', 0xF0};
    ScreenPainter painter(start, true, true);
    EXPECT_EQ(painter.paint(shown(start, CursorLook::Underline, true)),
              "\x1b[1;1H\x1b[0;30;107mB\x1b[3;1H");
    EXPECT_EQ(painter.paint(shown(start)), "\x1b[1;1H\x1b[0;30;47;5mB\x1b[3;1H");
}

// A 50-line page on a tall terminal is drawn to its last row; back in 25
// lines, the rows below are blanked.
TEST(ScreenPainter, TallPagesAreDrawnInFullAndBlankedWhenTheyEnd) {
    const TextScreen start = started();
    ScreenPainter painter(start, true, true);
    ScreenView tall = shown(start);
    tall.rows = 50;
    tall.cells[49 * 80] = {'E', 0x07};
    EXPECT_EQ(painter.paint(tall), "\x1b[50;1H\x1b[0;37;40mE\x1b[3;1H");
    EXPECT_EQ(painter.paint(shown(start)), "\x1b[50;1H \x1b[3;1H");
}

TEST(ScreenPainter, ScreenLinesCutTrailingBlanksAndEmptyRowsBelow) {
    TextScreen screen = started();
    screen.cells[3 * 80] = {0x81, 0x07};  // ü
    screen.cells[3 * 80 + 1] = {0x00, 0x07};
    screen.cells[3 * 80 + 2] = {'!', 0x07};
    const std::vector<std::string> utf8 = screenLines(screen, true);
    ASSERT_EQ(utf8.size(), 4u);
    EXPECT_EQ(utf8[0], "");
    EXPECT_EQ(utf8[1], "Lord II Directory? C:\\GAME");
    EXPECT_EQ(utf8[3], "\xC3\xBC !");
    EXPECT_EQ(screenLines(screen, false)[3], "u !");
    EXPECT_TRUE(screenLines(TextScreen{}, true).empty());
}

}  // namespace
}  // namespace vorsk::cmd
