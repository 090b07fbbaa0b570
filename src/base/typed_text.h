#pragma once
// Text as typed at a prompt, one element a character: a code of the code
// page (0-255); a character the code page lacks, kept as the character
// typed; or the mark of bytes that made no character (broken UTF-8, NUL),
// kept so that the text can never be taken for a shorter one.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorsk {

using TypedText = std::u32string;
using TypedTextView = std::u32string_view;

// Above every code of the code page and every Unicode code point.
inline constexpr char32_t kBeyondCodePage = 0x80000000;
inline constexpr char32_t kUnkept = 0xFFFFFFFF;

constexpr char32_t typedBeyond(char32_t codePoint) { return kBeyondCodePage | codePoint; }
constexpr bool isCodePageCode(char32_t c) { return c <= 0xFF; }
// The code point of a character the code page lacks.
constexpr char32_t beyondCodePoint(char32_t c) { return c & ~kBeyondCodePage; }

// A typed text of code page codes only, as the program's own texts are.
inline TypedText typedFromCodes(std::string_view codes) {
    TypedText text;
    for (char c : codes) text.push_back(static_cast<std::uint8_t>(c));
    return text;
}

}  // namespace vorsk
