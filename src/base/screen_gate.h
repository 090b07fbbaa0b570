#pragma once
// An interpreter started before its line is due waits at a gate: the
// descriptor this variable names, a stream socket on which the screen comes,
// in the handed form, once the line's turn has come, and then its end. A gate
// that ends with nothing on it means the line is not to run at all.
#include <cstddef>
#include <string_view>

namespace vorsk {

inline constexpr std::string_view kScreenGateVariable = "VORSK_SCREEN_GATE";

// More than any handed screen takes: what comes past it is no screen.
inline constexpr std::size_t kScreenGateLimit = std::size_t{64} * 1024;

}  // namespace vorsk
