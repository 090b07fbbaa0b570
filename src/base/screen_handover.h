#pragma once
// A screen handed from the program to the command it starts, as the value
// of one environment variable: "row,column:" and then every cell's
// character and attribute as hexadecimal digits.
#include <optional>
#include <string>
#include <string_view>

#include "base/text_screen.h"

namespace vorsk {

inline constexpr std::string_view kHandedScreenVariable = "VORSK_SCREEN";

std::string encodeHandedScreen(const TextScreen& screen);

// Nothing unless the text is exactly what encodeHandedScreen makes of some
// screen with its cursor on it.
std::optional<TextScreen> decodeHandedScreen(std::string_view text);

}  // namespace vorsk
