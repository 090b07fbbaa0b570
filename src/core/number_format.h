#pragma once
#include <string>

namespace vorsk {

// A single-precision number as the console prints it: sign (space or minus),
// up to 7 significant digits in plain or E notation, one trailing space.
// Infinities print as " Inf " and "-Inf ", not-a-number as " NaN ".
std::string formatNumber(float value);

}  // namespace vorsk
