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
        const std::optional<std::string_view> answer = readAnswer(c.line);
        if (!c.answer) {
            EXPECT_FALSE(answer) << '[' << c.line << ']';
            continue;
        }
        ASSERT_TRUE(answer) << '[' << c.line << ']';
        EXPECT_EQ(std::string(*answer), *c.answer) << '[' << c.line << ']';
    }
}

}  // namespace
}  // namespace vorsk
