#pragma once
// The bundled interpreter's word back to the program that started it, on a
// pipe whose write end this variable names: that the line's program cannot
// run on this host at all (a DOS program and no emulator), where on the PC
// it would have run. The interpreter has already said on the screen what is
// missing; the program stops the operation before its next line.
#include <cstddef>
#include <string_view>

namespace vorsk {

inline constexpr std::string_view kHostReportVariable = "VORSK_HOST_REPORT";
inline constexpr std::string_view kCannotRunHere = "cannot run here\n";

// More than any report takes: what comes past it is no report.
inline constexpr std::size_t kHostReportLimit = 64;

}  // namespace vorsk
