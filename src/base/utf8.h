#pragma once
// Reading UTF-8 one character at a time, by the rules that refuse overlong
// forms, surrogates and code points past U+10FFFF. What bytes that make no
// character become is each caller's own choice.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorsk {

enum class Utf8Status { Valid, Invalid, Incomplete };

struct Utf8Read {
    Utf8Status status = Utf8Status::Incomplete;
    char32_t codePoint = 0;  // when valid
    // Valid: the character's bytes. Invalid: the longest start of a
    // character the bytes hold, at least one byte (an overlong form or a
    // surrogate is refused at its lead). Incomplete: all the bytes, a start
    // cut short by the end of the input.
    std::size_t length = 0;
};

// The character at the start of `bytes`.
Utf8Read readUtf8(std::string_view bytes);

// The bytes of the character a byte leads: 1 for ASCII, 2 to 4 for a lead
// byte, 0 for a byte that leads none (a continuation, C0, C1, F5-FF).
std::size_t utf8SequenceLength(std::uint8_t lead);

bool isUtf8Continuation(std::uint8_t byte);

}  // namespace vorsk
