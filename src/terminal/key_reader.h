#pragma once
// The rules of reading a terminal's input: bytes and the times they came in,
// keys and the terminal's answers out. A lone ESC becomes Esc once no byte
// has followed for the ESC delay; while the terminal's answers to a query
// are awaited they are picked out of the typing; keys a command left unread
// are returned ahead of anything read since, decoded as they were typed.
// Pure: the port reads the bytes and the clock and waits until expiryDue.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/keys.h"
#include "core/clock.h"
#include "core/terminal_port.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_replies.h"

namespace vorsk {

// How long a lone ESC waits for more bytes before it is the Esc key: the
// value of ESCDELAY in milliseconds (`value`, may be null), else 25.
inline constexpr std::string_view kEscDelayVariable = "ESCDELAY";
Duration escDelayFrom(const char* value);

class KeyReader {
public:
    KeyReader(KeyDecoderConfig keys, Duration escDelay);

    // A query went out: its answers are picked out of what is read until the
    // device attributes, asked last, have come.
    void awaitReplies() { awaitingReplies_ = true; }
    bool awaitingReplies() const { return awaitingReplies_; }

    // Bytes read at `now`: appends the keys that are complete and the
    // answers picked out.
    void feed(std::string_view bytes, MonoTime now, std::vector<Key>& keys,
              std::vector<TerminalReply>& replies);
    // By `now` a held ESC, or the held start of what looked like an answer,
    // has waited the ESC delay: it becomes the keys it was typed as.
    void expire(MonoTime now, std::vector<Key>& keys);
    // When expire has something to do; none while nothing is held.
    std::optional<MonoTime> expiryDue() const;

    // Bytes a command left unread, in the order and at the times typed: an
    // ESC that waited the delay before the next of them is Esc.
    void returnTyped(const std::vector<TypedBytes>& typed);
    // Appends the keys returned, once.
    void takeReturned(std::vector<Key>& keys);

    // The bytes, as typed and with their times, of the last `count` keys
    // read, of the keys returned and not yet read, and of whatever is
    // still held: they go to a command instead, and are forgotten here.
    // Nothing when those keys are not all among the recent typing.
    std::optional<std::vector<TypedBytes>> handOver(std::size_t count);

    // Drops everything held and returned.
    void discard();

private:
    bool holding() const { return decoder_.hasPending() || replies_.holding(); }
    void decode(std::string_view typed, MonoTime at, std::vector<Key>& keys);
    void forgetOldTyping();
    void forgetTyping();

    KeyDecoder decoder_;
    ReplyRecogniser replies_;
    Duration escDelay_;
    bool awaitingReplies_ = false;
    MonoTime lastByteAt_{};
    std::vector<Key> returned_;
    // The recent typing: its chunks, and where in it each key read ended
    // (counted from the start of all typing).
    std::vector<TypedBytes> typing_;
    std::size_t typingStart_ = 0;
    std::size_t typingEnd_ = 0;
    std::deque<std::size_t> keyEnds_;
};

}  // namespace vorsk
