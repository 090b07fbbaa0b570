#pragma once
// What every port shows under its too-small notice, and the keys that leave
// the program from there: those that quit the option screen, and the break
// keys.
#include <string_view>

#include "base/keys.h"

namespace vorsk {

inline constexpr std::string_view kTooSmallHint = "Esc, Q or Ctrl+C quits.";

inline constexpr Key kNoticeLeavingKeys[] = {Key::character('q'), Key::character('Q'),
                                             Key::character(27), Key::character(3),
                                             Key::extendedKey(scan::CtrlBreak)};

constexpr bool leavesTheNotice(const Key& key) {
    for (const Key& leaving : kNoticeLeavingKeys)
        if (key == leaving) return true;
    return false;
}

}  // namespace vorsk
