#include "interpreter/dos/key_delivery.h"

#include <algorithm>
#include <vector>

#include "interpreter/dos/dos_key_presses.h"
#include "interpreter/dos/dos_keys.h"

namespace vorsk::cmd {
namespace {

constexpr char kKeyCommand = 'K';
constexpr char kPressed = 'D';
constexpr char kReleased = 'U';
constexpr char kBreakByte = 0x03;
// The BIOS keyboard buffer holds 15 keys: no more are sent than it still
// has room for, counting a key sent as on its way until two timer ticks of
// the emulated PC have told whether it landed there.
constexpr int kKeyRoom = 12;
constexpr std::chrono::milliseconds kKeyOnItsWay{120};
// More keys than the buffer holds cannot be left unread.
constexpr std::size_t kKeysRemembered = 16;

void appendPresses(std::string& records, const std::vector<KeyPress>& presses) {
    for (const KeyPress& press : presses) {
        records += press.down ? kPressed : kReleased;
        records += static_cast<char>(press.key & 0xFF);
        records += static_cast<char>(press.key >> 8);
    }
}

}  // namespace

bool KeyDelivery::take(std::string_view bytes, Time now) {
    if (!bytes.empty()) lastByteAt_ = now;
    for (const char byte : bytes) {
        if (byte == kBreakByte && answerToBreak(breaks_, now) == BreakAnswer::End) return false;
        typed_ += byte;
    }
    return true;
}

KeyBytes KeyDelivery::offer(Time now, int waiting) {
    KeyBytes out;
    while (!onItsWay_.empty() && now - onItsWay_.front() >= kKeyOnItsWay) onItsWay_.pop_front();
    const bool delayPassed = now - lastByteAt_ >= escDelay_;
    cutShort_ = false;
    while (!typed_.empty() && waiting + static_cast<int>(onItsWay_.size()) < kKeyRoom) {
        const TypedKeys typed = firstKeys(typed_, delayPassed, keys_);
        cutShort_ = typed.used == 0;
        if (cutShort_) break;
        std::string bytes = typed_.substr(0, typed.used);
        typed_.erase(0, typed.used);
        // The bytes go with the first key; more keys come from them only
        // where a sequence was cut short.
        for (const DosKey key : typed.keys)
            send(out, key, std::exchange(bytes, std::string()), now);
    }
    return out;
}

// On the emulator's keyboard when keys of it give the codes, else straight
// into the keyboard buffer.
void KeyDelivery::send(KeyBytes& out, DosKey key, std::string bytes, Time now) {
    const std::vector<KeyPress> presses = pressesFor(key);
    if (keyboard_ && !presses.empty()) {
        appendPresses(out.keyboard, presses);
    } else {
        out.helper += {kKeyCommand, static_cast<char>(key.ascii), static_cast<char>(key.scan)};
    }
    onItsWay_.push_back(now);
    sentKeys_.push_back(std::move(bytes));
    if (sentKeys_.size() > kKeysRemembered) sentKeys_.pop_front();
}

std::optional<KeyDelivery::Time> KeyDelivery::retryAt(Time now) const {
    std::optional<Time> at;
    if (!typed_.empty() && !onItsWay_.empty()) at = onItsWay_.front() + kKeyOnItsWay;
    const Time rest = lastByteAt_ + escDelay_;
    if (cutShort_ && rest > now && (!at || rest < *at)) at = rest;
    return at;
}

std::string KeyDelivery::unread(int left) const {
    const std::size_t count =
        std::min(static_cast<std::size_t>(std::max(left, 0)), sentKeys_.size());
    std::string bytes;
    for (std::size_t i = sentKeys_.size() - count; i < sentKeys_.size(); ++i) bytes += sentKeys_[i];
    return bytes + typed_;
}

}  // namespace vorsk::cmd
