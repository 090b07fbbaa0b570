#pragma once
// The keys typed for a DOS tool, from the bytes read to what is sent: on
// the emulator's own keyboard as presses and releases, or, without it or
// for a character no key gives, into the BIOS keyboard buffer through the
// screen helper; never more than the buffer has room for; the third Ctrl+C
// within two seconds, counted as it is typed, as the way out; and at the
// end, the bytes of the keys the tool left unread. Pure: the time is given,
// and the bytes to send are handed back.
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "base/break_rule.h"

namespace vorsk::cmd {

struct KeyBytes {
    std::string keyboard;  // records for the emulator's keyboard (dos_key_feed.h)
    std::string helper;    // 'K' ascii scan commands for the screen helper
};

class KeyDelivery {
public:
    using Time = std::chrono::steady_clock::time_point;

    // `keyboard`: whether the emulator's own keyboard can be typed on.
    explicit KeyDelivery(bool keyboard) : keyboard_(keyboard) {}

    // Bytes read at `now`; false when a Ctrl+C among them is the third
    // within two seconds, and the rest is dropped.
    bool take(std::string_view bytes, Time now);

    // What to send now, with `waiting` keys in the tool's keyboard buffer
    // as it last said; `moreComing` when further bytes are already there
    // to finish a key cut short.
    KeyBytes offer(Time now, int waiting, bool moreComing);

    // When a key held back for room may go, if one is.
    std::optional<Time> retryAt() const;

    // The bytes of the `left` keys last sent, which the tool did not read,
    // then those never sent, in the order typed.
    std::string unread(int left) const;

private:
    bool keyboard_;
    std::string typed_;                 // read, not yet sent
    std::deque<Time> onItsWay_;         // when the keys still counted as on their way went
    std::deque<std::string> sentKeys_;  // the bytes typed for the last keys sent
    BreakPresses breaks_;
};

}  // namespace vorsk::cmd
