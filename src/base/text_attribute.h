#pragma once
#include <cstdint>

namespace vorsk {

// Colours in force: foreground 0-31 (16-31 blink), background 0-15 (only
// the low three bits show).
struct TextAttribute {
    int foreground = 7;
    int background = 0;

    // The PC text attribute byte of a cell written in these colours.
    std::uint8_t cellByte() const {
        return static_cast<std::uint8_t>((foreground % 16) + (background % 8) * 16 +
                                         (foreground >= 16 ? 128 : 0));
    }
};

inline constexpr std::uint8_t kDefaultCellByte = 0x07;

}  // namespace vorsk
