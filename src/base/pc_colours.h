#pragma once
// The PC's eight colours (blue in bit 0, green, red in bit 2) against a
// terminal's ANSI ones (red in bit 0): red and blue, yellow and cyan trade
// places, so the one table turns either into the other.
#include <array>

namespace vorsk {

inline constexpr std::array<int, 8> kPcAnsiSwap = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int ansiColourOfPc(int pc) { return kPcAnsiSwap[static_cast<unsigned>(pc) & 7U]; }
constexpr int pcColourOfAnsi(int ansi) { return kPcAnsiSwap[static_cast<unsigned>(ansi) & 7U]; }

}  // namespace vorsk
