#include <gtest/gtest.h>

#include <string>

#include "interpreter/dos/dos_screen_view.h"

namespace vorsk::cmd {
namespace {

void put(DosScreen& screen, int row, int column, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        screen.cells[static_cast<std::size_t>(row * screen.columns + column) + i].code =
            static_cast<std::uint8_t>(text[i]);
}

std::string rowText(const ScreenView& screen, int row, int from, int length) {
    std::string text;
    for (int column = from; column < from + length; ++column)
        text +=
            static_cast<char>(screen.cells[static_cast<std::size_t>(row * kColumns + column)].code);
    return text;
}

TEST(DosScreenView, ACursorParkedOffThePageIsHiddenAndTheCellsStillShow) {
    DosScreen screen;
    put(screen, 12, 0, "Go on?");
    screen.row = 25;
    const ScreenView view = viewOf(screen, kRows);
    EXPECT_EQ(rowText(view, 12, 0, 6), "Go on?");
    EXPECT_EQ(view.cursor, CursorLook::Hidden);
    EXPECT_EQ(view.row, kRows - 1) << "the program goes on below the tool's last row";
}

TEST(DosScreenView, FortyColumnsAreDrawnFortyWide) {
    DosScreen screen;
    screen.mode = 1;
    screen.columns = 40;
    put(screen, 0, 35, "Right");
    put(screen, 1, 0, "Second");
    screen.row = 1;
    screen.column = 6;
    const ScreenView view = viewOf(screen, kRows);
    EXPECT_EQ(rowText(view, 0, 35, 5), "Right");
    EXPECT_EQ(rowText(view, 1, 0, 6), "Second");
    EXPECT_EQ(rowText(view, 0, 40, 6), "      ");
    EXPECT_EQ((std::pair{view.row, view.column}), (std::pair{1, 6}));
}

// 25 of 50 rows, those around the cursor; with the cursor hidden, the top.
TEST(DosScreenView, ATallPageShowsTheRowsAroundTheCursor) {
    DosScreen screen;
    screen.rows = 50;
    put(screen, 40, 0, "Row 41");
    put(screen, 0, 0, "Top");
    struct Case {
        int cursor;
        int firstShown;
    };
    for (const Case c : {Case{45, 25}, Case{30, 18}, Case{3, 0}, Case{50, 0}}) {
        screen.row = c.cursor;
        const ScreenView view = viewOf(screen, kRows);
        if (40 - c.firstShown < kRows) {
            EXPECT_EQ(rowText(view, 40 - c.firstShown, 0, 6), "Row 41") << c.cursor;
        }
        if (c.firstShown == 0) {
            EXPECT_EQ(rowText(view, 0, 0, 3), "Top") << c.cursor;
        }
        if (c.cursor < 50) {
            EXPECT_EQ(view.row, c.cursor - c.firstShown) << c.cursor;
        }
    }
}

// Where the terminal has the rows, all of them, whatever the cursor.
TEST(DosScreenView, ATallPageShowsInFullOnATallTerminal) {
    DosScreen screen;
    screen.rows = 50;
    put(screen, 49, 0, "Last");
    put(screen, 0, 0, "Top");
    screen.row = 45;
    const ScreenView view = viewOf(screen, 50);
    EXPECT_EQ(view.rows, 50);
    EXPECT_EQ(rowText(view, 0, 0, 3), "Top");
    EXPECT_EQ(rowText(view, 49, 0, 4), "Last");
    EXPECT_EQ(view.row, 45);
    EXPECT_EQ(topOf(view).row, kRows - 1) << "the program's own page ends on row 25";
    EXPECT_EQ(viewOf(screen, 49).rows, kRows) << "one row short: the 25 around the cursor";
}

TEST(DosScreenView, GraphicsShowOneLineThatSaysSo) {
    DosScreen screen;
    screen.graphics = true;
    screen.mode = 0x13;
    put(screen, 0, 0, "old text");
    const ScreenView view = viewOf(screen, kRows);
    EXPECT_EQ(rowText(view, 0, 0, 52), "The tool is drawing graphics (video mode 13h), which");
    EXPECT_EQ(rowText(view, 1, 0, 8), "        ");
    EXPECT_EQ(view.cursor, CursorLook::Hidden);
}

TEST(DosScreenView, CursorShapesAsTheBiosSetsThem) {
    struct Case {
        int top;
        int bottom;
        CursorLook look;
    };
    for (const Case c : {Case{6, 7, CursorLook::Underline}, Case{0, 7, CursorLook::Block},
                         Case{0x20, 0x00, CursorLook::Hidden}, Case{7, 6, CursorLook::Hidden},
                         Case{13, 14, CursorLook::Underline}, Case{0, 15, CursorLook::Block}}) {
        DosScreen screen;
        screen.cursorTop = c.top;
        screen.cursorBottom = c.bottom;
        EXPECT_EQ(viewOf(screen, kRows).cursor, c.look) << c.top << "-" << c.bottom;
    }
}

TEST(DosScreenView, BlinkOffIsPassedOn) {
    DosScreen screen;
    screen.brightBackground = true;
    EXPECT_TRUE(viewOf(screen, kRows).brightBackground);
}

}  // namespace
}  // namespace vorsk::cmd
