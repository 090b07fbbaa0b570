#include "operations/game_directory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vorsk {
namespace {

TEST(GameDirectory, AnswerToPath) {
    struct Case {
        std::string answer;
        const char* home;
        bool typedAsUtf8;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"/games/lord2", "/home/op", false, "/games/lord2"},
        {"lord2", "/home/op", false, "lord2"},
        {"~", "/home/op", false, "/home/op"},
        {"~/lord2", "/home/op", false, "/home/op/lord2"},
        {"~lord2", "/home/op", false, "~lord2"},
        {"lord2/~", "/home/op", false, "lord2/~"},
        {"~/lord2", nullptr, false, std::nullopt},
        {"~", "", false, std::nullopt},
        {"", "/home/op", false, ""},
        // Code page characters typed on a UTF-8 terminal go back to UTF-8.
        {"/jeux/\x82t\x82", "/home/op", true, "/jeux/\xc3\xa9t\xc3\xa9"},
        {"/jeux/\x82t\x82", "/home/op", false, "/jeux/\x82t\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(gameDirectoryPath(c.answer, c.home, c.typedAsUtf8), c.expected);
    }
}

}  // namespace
}  // namespace vorsk
