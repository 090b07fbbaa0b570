#pragma once
// A DOS tool's screen as the mirror sees it: the video page shown, in
// whichever text mode, with the BIOS's cursor and the mode's settings.
// Plain data.
#include <array>
#include <cstddef>

#include "base/text_screen.h"

namespace vorsk::cmd {

// The largest text page of the modes a tool can set: 80 columns, 50 rows.
inline constexpr int kDosMostColumns = 80;
inline constexpr int kDosMostRows = 50;
inline constexpr std::size_t kDosMostCells = std::size_t{kDosMostColumns} * kDosMostRows;

struct DosScreen {
    std::array<Cell, kDosMostCells> cells{};  // row by row, `columns` to a row
    int mode = 3;                             // the BIOS video mode
    int columns = kColumns;
    int rows = kRows;
    bool graphics = false;          // no cells to show
    bool brightBackground = false;  // attribute bit 7 brightens the background instead of blinking
    int row = 0;                    // the cursor, counted from 0; off the page when hidden there
    int column = 0;
    int cursorTop = 6;  // the cursor's scan lines; bit 5 of the top hides it
    int cursorBottom = 7;
    friend bool operator==(const DosScreen&, const DosScreen&) = default;
};

}  // namespace vorsk::cmd
