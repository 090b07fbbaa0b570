#pragma once
// Turns the bytes a terminal sends into the keys of the key model: plain
// characters, extended keys with their scan codes, keys that have no code
// (Alt+Enter, keypad 5), and typed text that the code page lacks, kept as
// typed (broken UTF-8 as the mark of text that made no character). ESC and
// bytes that make no key sequence are the Alt key they stand for, followed
// by those bytes read on their own (see EscPart). Sequences with parameters
// that are no key (terminal reports, other keyboards' keys) give nothing. Pure: the caller owns the
// clock and decides when a lone ESC has waited long enough.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/keys.h"

namespace vorsk {

struct Examined;  // what pending bytes amount to, inside the decoder

// The longest sequence taken as one key.
inline constexpr std::size_t kLongestKeySequence = 32;

// Byte sequences a terminal sends, each with the key it stands for.
using KeySequences = std::vector<std::pair<std::string, Key>>;

struct KeyDecoderConfig {
    // Extra sequences, e.g. from terminfo; they win over the built-in ones.
    // Only sequences of two or more bytes that start with ESC are used:
    // single bytes keep their meaning as characters and control keys.
    KeySequences sequences;
    std::uint8_t eraseByte = 127;  // what the terminal's Backspace key sends
    bool utf8 = true;              // the locale's character set is UTF-8
};

class KeyDecoder {
public:
    explicit KeyDecoder(KeyDecoderConfig config = {});

    // Bytes that just arrived; appends the keys that are complete.
    void feed(std::string_view bytes, std::vector<Key>& keys);
    // No byte has followed for the ESC delay: a pending lone ESC becomes Esc,
    // ESC O and ESC [ become Alt+O and Alt+[ with their followers, an
    // unfinished character the mark of one that made none, any other
    // unfinished sequence is dropped whole.
    void flushPending(std::vector<Key>& keys);
    // Whether a partial sequence waits for more bytes.
    bool hasPending() const { return !pending_.empty() || skipping_; }
    // How many bytes fed are held, not yet part of a key.
    std::size_t pendingBytes() const { return pending_.size(); }

private:
    void take(std::uint8_t byte, std::vector<Key>& keys);
    void takeSingle(std::uint8_t byte, std::vector<Key>& keys) const;
    void resolvePending(std::vector<Key>& keys);
    void use(const Examined& result, std::string_view bytes, std::vector<Key>& keys);
    bool startsSequence(std::uint8_t byte) const;

    KeyDecoderConfig config_;
    std::size_t maxPending_;
    std::string pending_;    // the bytes of an unfinished sequence
    bool skipping_ = false;  // inside an over-long sequence, waiting for its end
};

}  // namespace vorsk
