#include "core/answer_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vorsk {
namespace {

struct AnswerCase {
    const char* line;
    std::optional<std::string> answer;  // nothing: asked again
};

const AnswerCase kAnswerCases[] = {
    {"abc", "abc"},
    {"", ""},
    {"     ", ""},
    {"  abc   ", "abc"},
    {"a b  c ", "a b  c"},
    {"a,b", std::nullopt},
    {",", std::nullopt},
    {"abc,", std::nullopt},
    {"\"a,b\"", "a,b"},
    {"  \" a, b \"", " a, b "},
    {"\"abc", "abc"},
    {"\"a,bc  ", "a,bc  "},
    {"\"abc\" x", std::nullopt},
    {"\"abc\"x", std::nullopt},
    {"\"abc\"   ", "abc"},
    {"\"\"", ""},
    {"\"", ""},
    {"\"\",", std::nullopt},
    {"ab\"c", "ab\"c"},
    {"ab\"c\"", "ab\"c\""},
    {"ab\"c,\"", std::nullopt},
    {"C:\\LORD2", "C:\\LORD2"},
    {"\t x", "\t x"},  // only spaces are skipped
};

TEST(AnswerReader, ReadsOrRejectsEachLine) {
    for (const auto& c : kAnswerCases) {
        const TypedText line = typedFromCodes(c.line);
        const std::optional<TypedTextView> answer = readAnswer(line);
        if (!c.answer) {
            EXPECT_FALSE(answer) << '[' << c.line << ']';
            continue;
        }
        ASSERT_TRUE(answer) << '[' << c.line << ']';
        EXPECT_EQ(TypedText(*answer), typedFromCodes(*c.answer)) << '[' << c.line << ']';
    }
}

// A character the code page lacks is one character of the answer, a
// separator of nothing.
TEST(AnswerReader, KeepsCharactersBeyondTheCodePage) {
    const char32_t ya = typedBeyond(0x044F);
    const TypedText line = {' ', ya, ' ', kUnkept, ' ', ' '};
    ASSERT_TRUE(readAnswer(line));
    EXPECT_EQ(TypedText(*readAnswer(line)), (TypedText{ya, ' ', kUnkept}));
}

}  // namespace
}  // namespace vorsk
