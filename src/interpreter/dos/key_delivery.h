#pragma once
// The keys typed for a DOS tool, from the bytes read to what is sent: on
// the emulator's own keyboard as presses and releases, or, without it or
// for a character no key gives, into the BIOS keyboard buffer through the
// screen helper; never more than the buffer has room for; the third Ctrl+C
// within two seconds, counted as it is typed, as the way out; and at the
// end, the bytes of the keys the tool left unread. The keys are read with
// the program's own decoder (dos_keys.h), a key cut short waiting the ESC
// delay as at its prompts. Pure: the time is given, and the bytes to send
// are handed back.
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/break_rule.h"
#include "interpreter/dos/dos_keys.h"
#include "terminal/key_decoder.h"

namespace vorsk::cmd {

struct KeyBytes {
    std::string keyboard;  // records for the emulator's keyboard (dos_key_feed.h)
    std::string helper;    // 'K' ascii scan commands for the screen helper
};

class KeyDelivery {
public:
    using Time = std::chrono::steady_clock::time_point;

    // `keyboard`: whether the emulator's own keyboard can be typed on;
    // `keys`: how the operator's terminal sends its keys; `escDelay`: how
    // long a lone ESC, or a key cut short, waits for the rest.
    explicit KeyDelivery(bool keyboard, KeyDecoderConfig keys = {},
                         std::chrono::milliseconds escDelay = std::chrono::milliseconds(25))
        : keyboard_(keyboard), keys_(std::move(keys)), escDelay_(escDelay) {}

    // Bytes read at `now`; false when a Ctrl+C among them is the third
    // within two seconds, and the rest is dropped.
    bool take(std::string_view bytes, Time now);

    // What to send now, with `waiting` keys in the tool's keyboard buffer
    // as it last said.
    KeyBytes offer(Time now, int waiting);

    // When a key held back for room may go, or a key cut short is read as
    // it stands, if either is still to come after `now`.
    std::optional<Time> retryAt(Time now) const;

    // The bytes of the `left` keys last sent, which the tool did not read,
    // then those never sent, in the order typed.
    std::string unread(int left) const;

private:
    void send(KeyBytes& out, DosKey key, std::string bytes, Time now);

    bool keyboard_;
    KeyDecoderConfig keys_;
    std::chrono::milliseconds escDelay_;
    Time lastByteAt_{};
    bool cutShort_ = false;             // the last offer waited for the rest of a key
    std::string typed_;                 // read, not yet sent
    std::deque<Time> onItsWay_;         // when the keys still counted as on their way went
    std::deque<std::string> sentKeys_;  // the bytes typed for the last keys sent
    BreakPresses breaks_;
};

}  // namespace vorsk::cmd
