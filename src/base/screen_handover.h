#pragma once
// A screen handed from the program to the command it starts, as the value
// of one environment variable. It goes with every start, so it is short for
// the usual screen of a few lines on blanks:
//   row "," column ":" runs
// The cursor in decimal, then the cells in order as runs of equal cells,
// each [count] [attribute] character:
// - count: decimal, 2 to 2000, no leading zero; left out for one cell.
//   Each run is as long as its cell lasts, so the next one's cell differs.
// - attribute, character: a byte each as two letters, high half first,
//   "A".."P" for the attribute and "a".."p" for the character, so that
//   neither runs into a count. The attribute is left out when it is the one
//   before (0x07 before the first cell).
// A blank screen with its cursor home is "0,0:2000ca"; a screen whose cells
// all differ takes four letters a cell, as four hexadecimal digits would.
#include <optional>
#include <string>
#include <string_view>

#include "base/text_screen.h"

namespace vorsk {

inline constexpr std::string_view kHandedScreenVariable = "VORSK_SCREEN";

std::string encodeHandedScreen(const TextScreen& screen);

// Nothing unless the text is exactly what encodeHandedScreen makes of some
// screen with its cursor on it: one text for each screen.
std::optional<TextScreen> decodeHandedScreen(std::string_view text);

}  // namespace vorsk
