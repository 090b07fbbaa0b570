#pragma once
// What the programs say about themselves: the version (set once, in the
// build files) and the maker's rights notice.
#include <string_view>

namespace vorsk {

inline constexpr std::string_view kProductVersion = VORSK_VERSION;
inline constexpr std::string_view kRightsNotice = "(C)opyright 1998 ZaRGoTHiK Softwarez Inc.";

}  // namespace vorsk
