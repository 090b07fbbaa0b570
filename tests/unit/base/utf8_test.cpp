#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vorsk {
namespace {

using enum Utf8Status;

TEST(ReadUtf8, OneCharacterOrThePartThatMakesNone) {
    struct Case {
        const char* name;
        std::string_view bytes;
        Utf8Status status;
        char32_t codePoint;
        std::size_t length;
    };
    const Case cases[] = {
        // Valid characters of each length, at the edges of their ranges.
        {"ASCII", "A", Valid, 'A', 1},
        {"NUL", std::string_view("\0", 1), Valid, 0, 1},
        {"the first two-byte character", "\xc2\x80", Valid, 0x80, 2},
        {"e acute, with more after it", "\xc3\xa9z", Valid, 0xE9, 2},
        {"the first three-byte character", "\xe0\xa0\x80", Valid, 0x800, 3},
        {"the last before the surrogates", "\xed\x9f\xbf", Valid, 0xD7FF, 3},
        {"the last of the first plane", "\xef\xbf\xbf", Valid, 0xFFFF, 3},
        {"the first four-byte character", "\xf0\x90\x80\x80", Valid, 0x10000, 4},
        {"a smiling face", "\xf0\x9f\x98\x80", Valid, 0x1F600, 4},
        {"the last code point", "\xf4\x8f\xbf\xbf", Valid, 0x10FFFF, 4},
        // Overlong forms: the lead alone, or the lead's own byte.
        {"an overlong slash in two bytes", "\xc0\xaf", Invalid, 0, 1},
        {"an overlong in two bytes by C1", "\xc1\xbf", Invalid, 0, 1},
        {"an overlong in three bytes", "\xe0\x80\xaf", Invalid, 0, 1},
        {"an overlong in four bytes", "\xf0\x8f\xbf\xbf", Invalid, 0, 1},
        // Surrogates and past U+10FFFF.
        {"the first surrogate", "\xed\xa0\x80", Invalid, 0, 1},
        {"the last surrogate", "\xed\xbf\xbf", Invalid, 0, 1},
        {"just past U+10FFFF", "\xf4\x90\x80\x80", Invalid, 0, 1},
        {"a lead past U+10FFFF", "\xf5\x80\x80\x80", Invalid, 0, 1},
        {"bytes that never lead", "\xff", Invalid, 0, 1},
        // A stray continuation, and a sequence cut short by another byte.
        {"a stray continuation byte", "\x80", Invalid, 0, 1},
        {"a lead, then ASCII", "\xc3x", Invalid, 0, 1},
        {"two bytes of three, then ESC", "\xe2\x82\x1b", Invalid, 0, 2},
        {"three bytes of four, then a new lead", "\xf0\x9f\x98\xc3", Invalid, 0, 3},
        // Cut short by the end of the input.
        {"nothing", "", Incomplete, 0, 0},
        {"a lead alone", "\xe2", Incomplete, 0, 1},
        {"two bytes of three", "\xe2\x82", Incomplete, 0, 2},
        {"three bytes of four", "\xf0\x9f\x98", Incomplete, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Utf8Read read = readUtf8(c.bytes);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.codePoint, c.codePoint);
        EXPECT_EQ(read.length, c.length);
    }
}

TEST(ReadUtf8, LeadBytesAnnounceTheLength) {
    struct Case {
        std::uint8_t byte;
        std::size_t length;
        bool continuation;
    };
    const Case cases[] = {
        {0x00, 1, false}, {0x7F, 1, false}, {0x80, 0, true},  {0xBF, 0, true},  {0xC0, 0, false},
        {0xC1, 0, false}, {0xC2, 2, false}, {0xDF, 2, false}, {0xE0, 3, false}, {0xEF, 3, false},
        {0xF0, 4, false}, {0xF4, 4, false}, {0xF5, 0, false}, {0xFF, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(utf8SequenceLength(c.byte), c.length);
        EXPECT_EQ(isUtf8Continuation(c.byte), c.continuation);
    }
}

}  // namespace
}  // namespace vorsk
