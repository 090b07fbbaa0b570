#include "core/screen.h"

#include <algorithm>

namespace vorsk {

Screen::Screen() { cells_.fill(Cell{}); }

void Screen::writeChar(std::uint8_t code, std::uint8_t attribute) {
    if (column_ > kColumns) newLine(attribute);
    at(row_, column_) = Cell{code, attribute};
    ++column_;
}

void Screen::writeTyped(char32_t typed, std::uint8_t attribute) {
    if (isCodePageCode(typed)) {
        writeChar(static_cast<std::uint8_t>(typed), attribute);
        return;
    }
    writeChar(kBeyondCode, attribute);
    at(row_, column_ - 1).beyond = typed;
}

void Screen::newLine(std::uint8_t blankAttribute) {
    column_ = 1;
    if (row_ >= kWindowBottom) {
        scrollWindowUp(blankAttribute);
        row_ = kWindowBottom;
    } else {
        ++row_;
    }
}

void Screen::stepBack() {
    if (column_ > 1) {
        --column_;
    } else if (row_ > 1) {
        --row_;
        column_ = kColumns;
    }
}

void Screen::fillRow(int row, std::uint8_t code, std::uint8_t attribute) {
    auto first = cells_.begin() + index(row, 1);
    std::fill(first, first + kColumns, Cell{code, attribute});
}

void Screen::scrollWindowUp(std::uint8_t blankAttribute) {
    auto windowEnd = cells_.begin() + index(kWindowBottom + 1, 1);
    std::move(cells_.begin() + kColumns, windowEnd, cells_.begin());
    fillRow(kWindowBottom, ' ', blankAttribute);
}

}  // namespace vorsk
