#include "base/cp437.h"

#include <array>
#include <cctype>
#include <string>

namespace vorsk {
namespace {

struct Glyph {
    char32_t unicode;
    char ascii;  // shown where the terminal cannot show UTF-8
};

// Codes 0-31: NUL shows blank, the rest are the pictures.
constexpr Glyph kLowGlyphs[32] = {
    {0x0020, ' '}, {0x263A, 'o'}, {0x263B, 'o'}, {0x2665, '*'}, {0x2666, '*'}, {0x2663, '*'},
    {0x2660, '*'}, {0x2022, '*'}, {0x25D8, '#'}, {0x25CB, 'o'}, {0x25D9, '#'}, {0x2642, '*'},
    {0x2640, '*'}, {0x266A, '*'}, {0x266B, '*'}, {0x263C, '*'}, {0x25BA, '>'}, {0x25C4, '<'},
    {0x2195, '|'}, {0x203C, '!'}, {0x00B6, 'P'}, {0x00A7, 'S'}, {0x25AC, '-'}, {0x21A8, '|'},
    {0x2191, '^'}, {0x2193, 'v'}, {0x2192, '>'}, {0x2190, '<'}, {0x221F, 'L'}, {0x2194, '-'},
    {0x25B2, '^'}, {0x25BC, 'v'},
};

constexpr Glyph kHouse = {0x2302, '^'};  // code 127

// Codes 128-255.
// A table laid out by hand, several entries a line.
// clang-format off
constexpr Glyph kHighGlyphs[128] = {
    // 128: accented letters
    {0x00C7, 'C'}, {0x00FC, 'u'}, {0x00E9, 'e'}, {0x00E2, 'a'}, {0x00E4, 'a'}, {0x00E0, 'a'},
    {0x00E5, 'a'}, {0x00E7, 'c'}, {0x00EA, 'e'}, {0x00EB, 'e'}, {0x00E8, 'e'}, {0x00EF, 'i'},
    {0x00EE, 'i'}, {0x00EC, 'i'}, {0x00C4, 'A'}, {0x00C5, 'A'}, {0x00C9, 'E'}, {0x00E6, 'a'},
    {0x00C6, 'A'}, {0x00F4, 'o'}, {0x00F6, 'o'}, {0x00F2, 'o'}, {0x00FB, 'u'}, {0x00F9, 'u'},
    {0x00FF, 'y'}, {0x00D6, 'O'}, {0x00DC, 'U'}, {0x00A2, 'c'}, {0x00A3, 'L'}, {0x00A5, 'Y'},
    {0x20A7, 'P'}, {0x0192, 'f'},
    // 160
    {0x00E1, 'a'}, {0x00ED, 'i'}, {0x00F3, 'o'}, {0x00FA, 'u'}, {0x00F1, 'n'}, {0x00D1, 'N'},
    {0x00AA, 'a'}, {0x00BA, 'o'}, {0x00BF, '?'}, {0x2310, '-'}, {0x00AC, '-'}, {0x00BD, '?'},
    {0x00BC, '?'}, {0x00A1, '!'}, {0x00AB, '<'}, {0x00BB, '>'},
    // 176: shades and lines
    {0x2591, '#'}, {0x2592, '#'}, {0x2593, '#'}, {0x2502, '|'}, {0x2524, '+'}, {0x2561, '+'},
    {0x2562, '+'}, {0x2556, '+'}, {0x2555, '+'}, {0x2563, '+'}, {0x2551, '|'}, {0x2557, '+'},
    {0x255D, '+'}, {0x255C, '+'}, {0x255B, '+'}, {0x2510, '+'},
    // 192
    {0x2514, '+'}, {0x2534, '+'}, {0x252C, '+'}, {0x251C, '+'}, {0x2500, '-'}, {0x253C, '+'},
    {0x255E, '+'}, {0x255F, '+'}, {0x255A, '+'}, {0x2554, '+'}, {0x2569, '+'}, {0x2566, '+'},
    {0x2560, '+'}, {0x2550, '-'}, {0x256C, '+'}, {0x2567, '+'},
    // 208: lines and blocks
    {0x2568, '+'}, {0x2564, '+'}, {0x2565, '+'}, {0x2559, '+'}, {0x2558, '+'}, {0x2552, '+'},
    {0x2553, '+'}, {0x256B, '+'}, {0x256A, '+'}, {0x2518, '+'}, {0x250C, '+'}, {0x2588, '#'},
    {0x2584, '#'}, {0x258C, '#'}, {0x2590, '#'}, {0x2580, '#'},
    // 224: Greek and mathematics
    {0x03B1, 'a'}, {0x00DF, 's'}, {0x0393, 'G'}, {0x03C0, 'p'}, {0x03A3, 'S'}, {0x03C3, 's'},
    {0x00B5, 'u'}, {0x03C4, 't'}, {0x03A6, 'F'}, {0x0398, 'O'}, {0x03A9, 'O'}, {0x03B4, 'd'},
    {0x221E, '8'}, {0x03C6, 'f'}, {0x03B5, 'e'}, {0x2229, 'n'},
    // 240
    {0x2261, '='}, {0x00B1, '+'}, {0x2265, '>'}, {0x2264, '<'}, {0x2320, '('}, {0x2321, ')'},
    {0x00F7, '/'}, {0x2248, '~'}, {0x00B0, 'o'}, {0x2219, '.'}, {0x00B7, '.'}, {0x221A, 'v'},
    {0x207F, 'n'}, {0x00B2, '2'}, {0x25A0, '#'}, {0x00A0, ' '},
};
// clang-format on

constexpr std::array<Glyph, 256> buildGlyphs() {
    std::array<Glyph, 256> glyphs{};
    for (int code = 0; code < 32; ++code) glyphs[code] = kLowGlyphs[code];
    for (int code = 32; code < 127; ++code)
        glyphs[code] = Glyph{static_cast<char32_t>(code), static_cast<char>(code)};
    glyphs[127] = kHouse;
    for (int code = 128; code < 256; ++code) glyphs[code] = kHighGlyphs[code - 128];
    return glyphs;
}

// The one table: every code's glyph.
constexpr std::array<Glyph, 256> kGlyphs = buildGlyphs();

struct Utf8Text {
    char bytes[4]{};
    std::uint8_t size = 0;
};

constexpr Utf8Text encodeUtf8(char32_t cp) {
    Utf8Text text;
    auto put = [&text](char32_t value) { text.bytes[text.size++] = static_cast<char>(value); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
    return text;
}

struct CodeRange {
    char32_t first, last;
};

// Characters that take no cell of their own (combining marks, joiners,
// marks of direction, variation selectors) or two (the wide ranges of East
// Asian scripts, and pictographs): the main blocks, not every such letter.
constexpr CodeRange kNotOneCell[] = {
    {0x0000, 0x001F}, {0x007F, 0x009F},   {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},
    {0x05BF, 0x05C7}, {0x0610, 0x061A},   {0x064B, 0x065F},   {0x0670, 0x0670},   {0x06D6, 0x06ED},
    {0x0900, 0x0903}, {0x093A, 0x094F},   {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},
    {0x1100, 0x115F}, {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x206F}, {0x20D0, 0x20FF},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x25FD, 0x25FE}, {0x2614, 0x2615},   {0x2648, 0x2653},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},
    {0x26C4, 0x26C5}, {0x26F2, 0x26F5},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x274C, 0x274C},
    {0x2753, 0x2757}, {0x2795, 0x2797},   {0x2B1B, 0x2B1C},   {0x2E80, 0x303E},   {0x3040, 0xA4CF},
    {0xA960, 0xA97F}, {0xAC00, 0xD7A3},   {0xD800, 0xDFFF},   {0xF900, 0xFAFF},   {0xFE00, 0xFE0F},
    {0xFE10, 0xFE19}, {0xFE20, 0xFE6F},   {0xFEFF, 0xFEFF},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
    {0xFFF0, 0xFFFB}, {0x1F000, 0x1FAFF}, {0x20000, 0x3FFFD}, {0xE0000, 0xE0FFF},
};

constexpr std::array<Utf8Text, 256> buildUtf8() {
    std::array<Utf8Text, 256> texts{};
    for (std::size_t code = 0; code < 256; ++code) texts[code] = encodeUtf8(kGlyphs[code].unicode);
    return texts;
}

constexpr std::array<Utf8Text, 256> kUtf8 = buildUtf8();

}  // namespace

std::string_view cp437ToUtf8(std::uint8_t code) {
    const Utf8Text& text = kUtf8[code];
    return {text.bytes, text.size};
}

char cp437ToAscii(std::uint8_t code) { return kGlyphs[code].ascii; }

bool drawsInOneCell(char32_t codePoint) {
    if (codePoint > 0x10FFFF) return false;
    for (const CodeRange& range : kNotOneCell)
        if (codePoint >= range.first && codePoint <= range.last) return false;
    return true;
}

std::string utf8Of(char32_t codePoint) {
    const Utf8Text text = encodeUtf8(codePoint);
    return {text.bytes, text.size};
}

std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
    if (codePoint < 0x20 || codePoint == 0x7F) return std::nullopt;  // controls, not glyphs
    for (std::size_t code = 1; code < kGlyphs.size(); ++code)
        if (kGlyphs[code].unicode == codePoint) return static_cast<std::uint8_t>(code);
    return std::nullopt;
}

bool isUtf8Codeset(std::string_view codeset) {
    std::string letters;
    for (char c : codeset)
        if (c != '-' && c != '_')
            letters.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return letters == "utf8";
}

}  // namespace vorsk
