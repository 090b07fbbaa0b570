/*
 * Sorts terminal input into keys and replies. While answers are awaited, bytes pass through the
 * reply parser first and only what it leaves reaches the key decoder; the device attributes reply
 * ends that phase. Both stages may hold an unfinished sequence, which expire() settles once the
 * delay since the last byte is over.
 */
#include "terminal/key_reader.h"

#include <utility>

namespace vorsk {

KeyReader::KeyReader(KeyDecoderConfig keys, Duration escDelay)
    : decoder_(std::move(keys)), escDelay_(escDelay) {}

void KeyReader::feed(std::string_view bytes, MonoTime now, std::vector<Key>& keys,
                     std::vector<TerminalReply>& replies) {
    lastByteAt_ = now;
    if (!awaitingReplies_) {
        decoder_.feed(bytes, keys);
        return;
    }
    std::string typed;
    std::vector<TerminalReply> found;
    replies_.feed(bytes, typed, found);
    for (const TerminalReply& reply : found)
        if (reply.kind == TerminalReply::Kind::DeviceAttributes) awaitingReplies_ = false;
    // Past the last answer, what looked like the start of another was typed.
    if (!awaitingReplies_) typed += replies_.release();
    decoder_.feed(typed, keys);
    replies.insert(replies.end(), found.begin(), found.end());
}

void KeyReader::expire(MonoTime now, std::vector<Key>& keys) {
    if (!holding() || now < lastByteAt_ + escDelay_) return;
    // The parser's bytes must enter the decoder before the flush, or a lone ESC held there would
    // stay pending.
    if (replies_.holding()) decoder_.feed(replies_.release(), keys);
    decoder_.flushPending(keys);
}

std::optional<MonoTime> KeyReader::expiryDue() const {
    if (!holding()) return std::nullopt;
    return lastByteAt_ + escDelay_;
}

void KeyReader::giveBack(const std::vector<TypedBytes>& typed) {
    for (const TypedBytes& chunk : typed) {
        // Judged by the time of typing: with a 50 ms delay, ESC at 0 and "x" at 200 give Esc and
        // x, not Alt+X.
        expire(chunk.at, givenBack_);
        decoder_.feed(chunk.bytes, givenBack_);
        lastByteAt_ = chunk.at;
    }
}

void KeyReader::takeGivenBack(std::vector<Key>& keys) {
    keys.insert(keys.end(), givenBack_.begin(), givenBack_.end());
    givenBack_.clear();
}

void KeyReader::discard() {
    givenBack_.clear();
    replies_.release();
    std::vector<Key> dropped;
    // Flushed only to empty the decoder.
    decoder_.flushPending(dropped);
}

}  // namespace vorsk
