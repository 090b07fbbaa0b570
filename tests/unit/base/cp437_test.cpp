#include "base/cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "base/utf8.h"

namespace vorsk {
namespace {

// One UTF-8 character; nothing when the text is not exactly one valid one.
std::optional<char32_t> decodeSingleUtf8(std::string_view text) {
    const Utf8Read read = readUtf8(text);
    if (read.status != Utf8Status::Valid || read.length != text.size()) return std::nullopt;
    return read.codePoint;
}

TEST(Cp437Glyphs, KnownCodesShowTheirGlyphAndFallback) {
    struct Case {
        std::uint8_t code;
        const char* utf8;
        char ascii;
    };
    const Case cases[] = {
        {0, " ", ' '},   {1, "☺", 'o'},   {3, "♥", '*'},   {8, "◘", '#'},   {13, "♪", '*'},
        {24, "↑", '^'},  {27, "←", '<'},  {31, "▼", 'v'},  {32, " ", ' '},  {65, "A", 'A'},
        {126, "~", '~'}, {127, "⌂", '^'}, {128, "Ç", 'C'}, {130, "é", 'e'}, {154, "Ü", 'U'},
        {156, "£", 'L'}, {158, "₧", 'P'}, {159, "ƒ", 'f'}, {168, "¿", '?'}, {176, "░", '#'},
        {178, "▓", '#'}, {179, "│", '|'}, {186, "║", '|'}, {191, "┐", '+'}, {196, "─", '-'},
        {197, "┼", '+'}, {201, "╔", '+'}, {205, "═", '-'}, {206, "╬", '+'}, {219, "█", '#'},
        {223, "▀", '#'}, {224, "α", 'a'}, {225, "ß", 's'}, {227, "π", 'p'}, {234, "Ω", 'O'},
        {236, "∞", '8'}, {241, "±", '+'}, {251, "√", 'v'}, {254, "■", '#'}, {255, "\u00A0", ' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_EQ(cp437ToUtf8(c.code), c.utf8);
        EXPECT_EQ(cp437ToAscii(c.code), c.ascii);
    }
}

// Every code but the blank NUL is a distinct, valid UTF-8 character that
// maps back to the same code.
TEST(Cp437Glyphs, EveryCodeRoundTripsThroughUnicode) {
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        SCOPED_TRACE(code);
        std::optional<char32_t> cp = decodeSingleUtf8(cp437ToUtf8(static_cast<std::uint8_t>(code)));
        // Has to end the test on failure, since the lines below dereference the value.
        ASSERT_TRUE(cp.has_value());
        EXPECT_TRUE(seen.insert(*cp).second) << "glyph used twice";
        EXPECT_EQ(unicodeToCp437(*cp),
                  std::optional<std::uint8_t>(static_cast<std::uint8_t>(code)));
    }
}

// The fallback is written to the terminal as is: it must never be a
// control byte or a byte of another character set.
TEST(Cp437Glyphs, AsciiFallbackIsAlwaysPrintable) {
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        char c = cp437ToAscii(static_cast<std::uint8_t>(code));
        EXPECT_GE(c, ' ');
        EXPECT_LE(c, '~');
        if (code >= 32 && code <= 126) {
            EXPECT_EQ(c, static_cast<char>(code));
        }
    }
}

TEST(Cp437Glyphs, TypedCharactersGiveTheirCode) {
    struct Case {
        char32_t typed;
        std::optional<std::uint8_t> code;
    };
    // Control values give nothing even where the code page has a glyph at that number: code 27 is
    // reached by ←, not by 0x1B, and 127 by ⌂, not by 0x7F. 0x110000 is one past the last Unicode
    // code point.
    const Case cases[] = {
        {U'A', 65},
        {U' ', 32},
        {U'~', 126},
        {U'é', 130},
        {U'ü', 129},
        {U'£', 156},
        {U'Ñ', 165},
        {U'½', 171},
        {U'░', 176},
        {U'═', 205},
        {U'π', 227},
        {U'\u00A0', 255},
        {U'☺', 1},
        {U'⌂', 127},
        // What the code page lacks, and controls, which are no glyphs.
        {U'€', std::nullopt},
        {U'ő', std::nullopt},
        {U'\U0001F600', std::nullopt},
        {0x00, std::nullopt},
        {0x1B, std::nullopt},
        {0x7F, std::nullopt},
        {0x80, std::nullopt},
        {0xFFFF, std::nullopt},
        {0x110000, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned long>(c.typed));
        EXPECT_EQ(unicodeToCp437(c.typed), c.code);
    }
}

}  // namespace
}  // namespace vorsk
