#pragma once
// The PC code page: what a cell code looks like on a terminal, and which
// code a typed Unicode character stands for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorsk {

// The UTF-8 text of the glyph for a cell code; 0 and 32 show as a space,
// 1-31 and 127 as their pictures.
std::string_view cp437ToUtf8(std::uint8_t code);

// A readable one-byte stand-in for terminals without UTF-8: 32-126 as
// themselves, lines as + - |, shades and blocks as #, accented letters as
// their base letter.
char cp437ToAscii(std::uint8_t code);

// The code of a typed character: 32-126 as themselves, others by their
// glyph; nothing for control characters and for what the code page lacks.
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);

// What a cell shows in place of a character the code page lacks that the
// terminal cannot draw in one cell, and of text that made no character: the
// replacement character, or a question mark without UTF-8.
inline constexpr char32_t kStandIn = 0xFFFD;
inline constexpr char kStandInAscii = '?';

// Whether a terminal draws the character in exactly one cell: not a wide
// (East Asian) character, not a combining or invisible one, not a control.
bool drawsInOneCell(char32_t codePoint);

// The UTF-8 bytes of a code point.
std::string utf8Of(char32_t codePoint);

// Whether a locale's character set name (nl_langinfo's CODESET) is UTF-8,
// however it is spelt: "UTF-8", "utf8", "UTF_8".
bool isUtf8Codeset(std::string_view codeset);

}  // namespace vorsk
