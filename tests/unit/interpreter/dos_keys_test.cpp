#include <gtest/gtest.h>

#include <string>

#include "interpreter/dos_keys.h"

namespace vorsk::cmd {
namespace {

struct KeyCase {
    std::string bytes;
    bool complete;
    std::optional<DosKey> key;
    std::size_t used;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.bytes); }

class FirstKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FirstKey, IsThePcKeyTyped) {
    const TypedKey typed = firstKey(GetParam().bytes, GetParam().complete);
    EXPECT_EQ(typed.key, GetParam().key);
    EXPECT_EQ(typed.used, GetParam().used);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FirstKey,
    ::testing::Values(
        KeyCase{"y", false, DosKey{'y', 0x15}, 1}, KeyCase{"Nrest", false, DosKey{'N', 0x31}, 1},
        KeyCase{"1", false, DosKey{'1', 0x02}, 1}, KeyCase{"?", false, DosKey{'?', 0x35}, 1},
        KeyCase{" ", false, DosKey{' ', 0x39}, 1}, KeyCase{"\r", false, DosKey{0x0D, 0x1C}, 1},
        KeyCase{"\n", false, DosKey{0x0D, 0x1C}, 1}, KeyCase{"\x7F", false, DosKey{0x08, 0x0E}, 1},
        KeyCase{"\t", false, DosKey{'\t', 0x0F}, 1},
        KeyCase{"\x03", false, DosKey{0x03, 0x2E}, 1},  // Ctrl+C, C's scan code
        // Esc alone: wait for more, unless no more is coming.
        KeyCase{"\x1b", false, std::nullopt, 0}, KeyCase{"\x1b", true, DosKey{0x1B, 0x01}, 1},
        KeyCase{"\x1bx", false, DosKey{0x1B, 0x01}, 1},
        // Cursor keys, both spellings, and the numbered ones.
        KeyCase{"\x1b[A", false, DosKey{0, 0x48}, 3}, KeyCase{"\x1bOD", false, DosKey{0, 0x4B}, 3},
        KeyCase{"\x1b[1;5C", false, DosKey{0, 0x4D}, 6},
        KeyCase{"\x1b[3~", false, DosKey{0, 0x53}, 4},
        KeyCase{"\x1b[6~y", false, DosKey{0, 0x51}, 4}, KeyCase{"\x1b[", false, std::nullopt, 0},
        KeyCase{"\x1b[", true, DosKey{0x1B, 0x01}, 1},
        KeyCase{"\x1b[99~", false, std::nullopt, 5},  // no PC key: skipped whole
        // UTF-8 characters as their code page code.
        KeyCase{"\xC3\xBC", false, DosKey{0x81, 0}, 2}, KeyCase{"\xC3", false, std::nullopt, 0},
        KeyCase{"\xC3", true, std::nullopt, 1},
        KeyCase{"\xE2\x82\xAC", false, std::nullopt, 3},  // the euro: not in it
        KeyCase{"\xC3y", false, std::nullopt, 1}, KeyCase{"", true, std::nullopt, 0}));

}  // namespace
}  // namespace vorsk::cmd
