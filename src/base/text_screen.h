#pragma once
// An 80x25 PC text screen as video memory holds it: a character and an
// attribute byte per cell, row by row, and the cursor. Plain data shared by
// the program, which hands its screen to a command, and the interpreter,
// which mirrors a DOS tool's screen.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vorsk {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr std::size_t kCells = std::size_t{kRows} * kColumns;

// One cell: its code page 437 code and its PC attribute byte; for a typed
// character the code page lacks, that character too (a typed text element,
// see typed_text.h), `code` then being what a reader of codes alone sees.
struct Cell {
    std::uint8_t code = ' ';
    std::uint8_t attribute = 0x07;
    char32_t beyond = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The code of a cell that shows a character the code page lacks.
inline constexpr std::uint8_t kBeyondCode = '?';

struct TextScreen {
    std::array<Cell, kCells> cells{};
    int row = 0;  // the cursor, counted from 0
    int column = 0;
    friend bool operator==(const TextScreen&, const TextScreen&) = default;
};

}  // namespace vorsk
