#include "interpreter/dos/dos_screen_view.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace vorsk::cmd {
namespace {

constexpr int kHiddenBit = 0x20;
constexpr int kLineMask = 0x1F;
constexpr std::string_view kGraphicsBefore = "The tool is drawing graphics (video mode ";
constexpr std::string_view kGraphicsAfter = "h), which cannot be shown here.";

std::string hexadecimal(int value) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    return {kDigits[static_cast<std::size_t>((value >> 4) & 0x0F)],
            kDigits[static_cast<std::size_t>(value & 0x0F)]};
}

ScreenView graphicsNotice(int mode) {
    ScreenView view;
    const std::string text =
        std::string(kGraphicsBefore) + hexadecimal(mode) + std::string(kGraphicsAfter);
    for (std::size_t i = 0; i < text.size() && i < kCells; ++i)
        view.cells[i].code = static_cast<std::uint8_t>(text[i]);
    view.row = 1;
    view.cursor = CursorLook::Hidden;
    return view;
}

// The first of `shown` rows that hold the cursor, the top ones when it is
// hidden.
int firstRow(const DosScreen& screen, int shown) {
    if (screen.rows <= shown || screen.row >= screen.rows) return 0;
    return std::clamp(screen.row - shown / 2, 0, screen.rows - shown);
}

// The BIOS shape: hidden by its bit, or by a first line below the last;
// a block when it fills at least the lower half of the cell.
CursorLook lookOf(const DosScreen& screen, bool onScreen) {
    const int top = screen.cursorTop & kLineMask;
    const int bottom = screen.cursorBottom & kLineMask;
    if (!onScreen || (screen.cursorTop & kHiddenBit) != 0 || top > bottom)
        return CursorLook::Hidden;
    return top * 2 <= bottom ? CursorLook::Block : CursorLook::Underline;
}

// An 80x25 screen as the top of a taller one of its rows and cursor.
template <typename Tall>
Tall widened(const TextScreen& screen) {
    Tall tall;
    std::copy(screen.cells.begin(), screen.cells.end(), tall.cells.begin());
    tall.row = screen.row;
    tall.column = screen.column;
    return tall;
}

}  // namespace

ScreenView viewOf(const DosScreen& screen, int displayRows) {
    if (screen.graphics) {
        ScreenView notice = graphicsNotice(screen.mode);
        notice.brightBackground = screen.brightBackground;
        return notice;
    }
    ScreenView view;
    view.brightBackground = screen.brightBackground;
    // A page taller than the terminal: 25 rows of it, as on a PC's screen.
    const int shown = screen.rows <= displayRows ? screen.rows : kRows;
    const int first = firstRow(screen, shown);
    view.rows = std::max(shown, kRows);
    const int columns = std::min(screen.columns, kColumns);
    const auto width = static_cast<std::size_t>(screen.columns);
    for (std::size_t row = 0; row < static_cast<std::size_t>(shown); ++row) {
        const auto from =
            screen.cells.begin() +
            static_cast<std::ptrdiff_t>((static_cast<std::size_t>(first) + row) * width);
        std::copy(from, from + columns,
                  view.cells.begin() + static_cast<std::ptrdiff_t>(row * kColumns));
    }
    const int row = screen.row - first;
    const bool onScreen = row >= 0 && row < shown && screen.column < columns;
    view.cursor = lookOf(screen, onScreen);
    // Where the program's own output goes on after the tool: the cursor,
    // or below what the tool left when it hid the cursor off the page.
    view.row = onScreen ? row : std::clamp(row, 0, shown - 1);
    view.column = onScreen ? screen.column : 0;
    return view;
}

ScreenView viewOf(const TextScreen& screen) { return widened<ScreenView>(screen); }

TextScreen topOf(const ScreenView& view) {
    TextScreen screen;
    std::copy(view.cells.begin(), view.cells.begin() + kCells, screen.cells.begin());
    screen.row = std::min(view.row, kRows - 1);
    screen.column = view.column;
    return screen;
}

DosScreen dosScreenFrom(const TextScreen& screen) { return widened<DosScreen>(screen); }

}  // namespace vorsk::cmd
