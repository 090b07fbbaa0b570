#pragma once
// The screen model as console cells: the code page's glyphs as Unicode
// characters and the attribute byte as it is (the console's attribute bits
// are the PC's, bright backgrounds in the high bit), and back again for
// what a command left on the console.
#include <windows.h>

#include <optional>
#include <vector>

#include "core/screen.h"

namespace vorsk {

CHAR_INFO consoleCell(const Cell& cell);

// A cell read from the console; a character the code page lacks shows as
// a question mark.
Cell cellFromConsole(const CHAR_INFO& cell);

// The cells of one row that differ from what is shown, columns counted
// from 1.
struct RowChange {
    int row;
    int firstColumn;
    int lastColumn;
};

// The row spans to write to bring `shown` to `next`; every row when nothing
// is known to be shown.
std::vector<RowChange> changedRows(const std::optional<Screen>& shown, const Screen& next);

// The cursor in a shape: the underline the cell's bottom line, the half
// block its lower half, in percent of the cell. Hidden keeps `foundSize`.
CONSOLE_CURSOR_INFO cursorFor(CursorShape shape, DWORD foundSize);

bool windowTooSmall(int rows, int columns);

// A whole window of `rows` by `columns` cells, blank, with the notice that
// the screen needs 80x25 on its middle row and the keys that leave below
// it, each cut to the width.
std::vector<CHAR_INFO> tooSmallNotice(int rows, int columns);

}  // namespace vorsk
