#include "terminal/key_reader.h"

#include <climits>
#include <cstdlib>
#include <utility>

namespace vorsk {

namespace {
constexpr std::size_t kRecentTyping = 4096;
constexpr std::chrono::milliseconds kDefaultEscDelay{25};
}  // namespace

Duration escDelayFrom(const char* value) {
    if (value == nullptr || *value == '\0') return kDefaultEscDelay;
    char* end = nullptr;
    const long milliseconds = std::strtol(value, &end, 10);
    if (*end != '\0' || milliseconds < 0 || milliseconds > INT_MAX) return kDefaultEscDelay;
    return std::chrono::milliseconds(milliseconds);
}

KeyReader::KeyReader(KeyDecoderConfig keys, Duration escDelay)
    : decoder_(std::move(keys)), escDelay_(escDelay) {}

// Byte by byte, so that where each key ends is known.
void KeyReader::decode(std::string_view typed, MonoTime at, std::vector<Key>& keys) {
    if (typed.empty()) return;
    typing_.push_back({std::string(typed), at});
    for (char byte : typed) {
        const std::size_t before = keys.size();
        decoder_.feed(std::string_view(&byte, 1), keys);
        ++typingEnd_;
        for (std::size_t i = before; i < keys.size(); ++i) keyEnds_.push_back(typingEnd_);
    }
    forgetOldTyping();
}

// Only keys still waiting to be used are ever taken back: a little typing
// is enough.
void KeyReader::forgetOldTyping() {
    while (typing_.size() > 1 && typingEnd_ - typingStart_ > kRecentTyping) {
        typingStart_ += typing_.front().bytes.size();
        typing_.erase(typing_.begin());
    }
    while (!keyEnds_.empty() && keyEnds_.front() < typingStart_) keyEnds_.pop_front();
}

void KeyReader::forgetTyping() {
    typing_.clear();
    keyEnds_.clear();
    typingStart_ = typingEnd_;
}

std::optional<std::vector<TypedBytes>> KeyReader::handOver(std::size_t count) {
    // Keys returned and not yet read come after those.
    count += returned_.size();
    if (count > keyEnds_.size()) return std::nullopt;
    const std::size_t from =
        count == keyEnds_.size() ? typingStart_ : keyEnds_[keyEnds_.size() - count - 1];
    const std::string held = replies_.release();
    std::vector<TypedBytes> taken;
    std::size_t at = typingStart_;
    for (const TypedBytes& chunk : typing_) {
        const std::size_t end = at + chunk.bytes.size();
        if (end > from) taken.push_back({chunk.bytes.substr(from > at ? from - at : 0), chunk.at});
        at = end;
    }
    if (!held.empty()) taken.push_back({held, lastByteAt_});
    returned_.clear();
    std::vector<Key> dropped;
    decoder_.flushPending(dropped);
    forgetTyping();
    return taken;
}

void KeyReader::feed(std::string_view bytes, MonoTime now, std::vector<Key>& keys,
                     std::vector<TerminalReply>& replies) {
    lastByteAt_ = now;
    if (!awaitingReplies_) {
        decode(bytes, now, keys);
        return;
    }
    std::string typed;
    std::vector<TerminalReply> found;
    replies_.feed(bytes, typed, found);
    for (const TerminalReply& reply : found)
        if (reply.kind == TerminalReply::Kind::DeviceAttributes) awaitingReplies_ = false;
    // Past the last answer, what looked like the start of another was typed.
    if (!awaitingReplies_) typed += replies_.release();
    decode(typed, now, keys);
    replies.insert(replies.end(), found.begin(), found.end());
}

void KeyReader::expire(MonoTime now, std::vector<Key>& keys) {
    if (!holding() || now < lastByteAt_ + escDelay_) return;
    if (replies_.holding()) decode(replies_.release(), lastByteAt_, keys);
    const std::size_t before = keys.size();
    decoder_.flushPending(keys);
    for (std::size_t i = before; i < keys.size(); ++i) keyEnds_.push_back(typingEnd_);
}

std::optional<MonoTime> KeyReader::expiryDue() const {
    if (!holding()) return std::nullopt;
    return lastByteAt_ + escDelay_;
}

void KeyReader::returnTyped(const std::vector<TypedBytes>& typed) {
    for (const TypedBytes& chunk : typed) {
        expire(chunk.at, returned_);
        decode(chunk.bytes, chunk.at, returned_);
        lastByteAt_ = chunk.at;
    }
}

void KeyReader::takeReturned(std::vector<Key>& keys) {
    keys.insert(keys.end(), returned_.begin(), returned_.end());
    returned_.clear();
}

void KeyReader::discard() {
    forgetTyping();
    returned_.clear();
    replies_.release();
    std::vector<Key> dropped;
    decoder_.flushPending(dropped);
}

}  // namespace vorsk
