#pragma once
// What every port shows under its too-small notice, and the keys that leave
// the program from there: those that quit the option screen, and the break
// keys.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/keys.h"
#include "core/terminal_port.h"

namespace vorsk {

inline constexpr std::string_view kTooSmallHint = "Esc, Q or Ctrl+C quits.";

// The notice's lines, top to bottom: what is needed, the window's present
// size (80x24 is one row short, and easily taken for enough), the way out.
std::vector<std::string> tooSmallNoticeLines(int rows, int columns);

inline constexpr Key kNoticeLeavingKeys[] = {Key::character('q'), Key::character('Q'),
                                             Key::character(27), Key::character(3),
                                             Key::extendedKey(scan::CtrlBreak)};

constexpr bool leavesTheNotice(const Key& key) {
    for (const Key& leaving : kNoticeLeavingKeys)
        if (key == leaving) return true;
    return false;
}

// What became of the keys typed while the notice hides the screen.
enum class KeysUnderNotice { None, Leave, ThrownAway };

// Nothing may act unseen: the keys from `from` on are taken out of `keys`;
// one that leaves the program sets result.leave, else they are thrown away
// (result.keysThrownAway) and the port rings the bell.
KeysUnderNotice refuseKeysUnderNotice(std::vector<Key>& keys, std::size_t from,
                                      InputResult& result);

}  // namespace vorsk
