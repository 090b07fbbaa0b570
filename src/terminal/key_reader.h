#pragma once
// The rules of reading a terminal's input: bytes and the times they came in,
// keys and the terminal's answers out. A lone ESC becomes Esc once no byte
// has followed for the ESC delay; while the terminal's answers to a query
// are awaited they are picked out of the typing; keys a command left unread
// are given back ahead of anything read since, decoded as they were typed.
// Pure: the port reads the bytes and the clock and waits until expiryDue.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/keys.h"
#include "core/clock.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_replies.h"

namespace vorsk {

// Bytes as they came in from the terminal, and when.
struct TypedBytes {
    std::string bytes;
    MonoTime at{};
    friend bool operator==(const TypedBytes&, const TypedBytes&) = default;
};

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
    void giveBack(const std::vector<TypedBytes>& typed);
    // Appends the keys given back, once.
    void takeGivenBack(std::vector<Key>& keys);

    // Drops everything held and given back.
    void discard();

private:
    bool holding() const { return decoder_.hasPending() || replies_.holding(); }

    KeyDecoder decoder_;
    ReplyRecogniser replies_;
    Duration escDelay_;
    bool awaitingReplies_ = false;
    MonoTime lastByteAt_{};
    std::vector<Key> givenBack_;
};

}  // namespace vorsk
