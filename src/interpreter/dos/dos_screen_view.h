#pragma once
// What of a DOS tool's screen a terminal shows: its page cell for cell, a
// 40-column page on the left, a taller page in full where the terminal has
// the rows and else the 25 rows that hold the cursor, or for a graphics
// mode one line that says so; the cursor only where the tool shows it.
// Pure.
#include <array>

#include "base/text_screen.h"
#include "interpreter/dos/dos_screen.h"

namespace vorsk::cmd {

enum class CursorLook { Hidden, Underline, Block };

// Rows of 80 cells from the terminal's top; the cursor counted from 0.
struct ScreenView {
    std::array<Cell, kDosMostCells> cells{};
    int rows = kRows;
    int row = 0;
    int column = 0;
    CursorLook cursor = CursorLook::Underline;
    bool brightBackground = false;
    friend bool operator==(const ScreenView&, const ScreenView&) = default;
};

// `displayRows`: the terminal's height.
ScreenView viewOf(const DosScreen& screen, int displayRows);

// A view of `screen` as it stands, cursor shown.
ScreenView viewOf(const TextScreen& screen);

// The view's top 25 rows: what the program goes on from after the tool.
TextScreen topOf(const ScreenView& view);

// A screen handed over by the program, as the tool's 80x25 page.
DosScreen dosScreenFrom(const TextScreen& screen);

}  // namespace vorsk::cmd
