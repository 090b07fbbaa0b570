#pragma once
// The 25x80 text screen: cells, the print position with its pending wrap,
// and the text window of rows 1-24 that line ends scroll. Pure data and
// rules; range checks live in Console.
#include <array>
#include <cstdint>
#include <string_view>

#include "base/text_screen.h"
#include "base/typed_text.h"

namespace vorsk {

inline constexpr int kWindowBottom = 24;  // the last row that scrolls
// Shown by every port, in place of the screen, while its window is smaller.
inline constexpr std::string_view kTooSmallNotice = "Needs 80 columns by 25 rows.";

enum class CursorShape : std::uint8_t { Hidden, Underline, HalfBlock };

class Screen {
public:
    Screen();

    const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
    Cell& at(int row, int column) { return cells_[index(row, column)]; }
    const std::array<Cell, kCells>& cells() const { return cells_; }

    int row() const { return row_; }
    int column() const { return column_; }  // 81 while a wrap is pending
    void moveTo(int row, int column) {
        row_ = row;
        column_ = column;
    }

    // Writes one character at the print position; a pending wrap first
    // moves to the next row.
    void writeChar(std::uint8_t code, std::uint8_t attribute);
    // The same for one character of typed text.
    void writeTyped(char32_t typed, std::uint8_t attribute);
    // Column 1 of the next row; on rows 24 and 25 the text window scrolls.
    void newLine(std::uint8_t blankAttribute);
    // One cell back; from column 1 to column 80 of the row above.
    void stepBack();
    void fillRow(int row, std::uint8_t code, std::uint8_t attribute);
    void scrollWindowUp(std::uint8_t blankAttribute);

    friend bool operator==(const Screen&, const Screen&) = default;

private:
    static int index(int row, int column) { return (row - 1) * kColumns + (column - 1); }
    std::array<Cell, kCells> cells_;
    int row_ = 1;
    int column_ = 1;
};

}  // namespace vorsk
