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
        EXPECT_EQ(gameDirectoryPath(typedFromCodes(c.answer), c.home, c.typedAsUtf8), c.expected);
    }
}

// Characters the code page lacks name the folder typed; text that made no
// character names none, never the shorter folder around it.
TEST(GameDirectory, AnswerBeyondTheCodePageIsTheFolderTyped) {
    auto typed = [](std::u32string_view before, char32_t c, std::u32string_view after) {
        return TypedText(before) + c + TypedText(after);
    };
    struct Case {
        const char* what;
        TypedText answer;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Cyrillic", typed(U"/t/", typedBeyond(0x0418), U"/lord2"), "/t/\xd0\x98/lord2"},
        {"CJK", typed(U"game", typedBeyond(0x904A), U""), "game\xe9\x81\x8a"},
        {"a combining acute", typed(U"cafe", typedBeyond(0x0301), U""), "cafe\xcc\x81"},
        {"the euro sign", typed(U"/t/", typedBeyond(0x20AC), U"5"),
         "/t/\xe2\x82\xac"
         "5"},
        {"beyond the first plane", typed(U"", typedBeyond(0x1F600), U""), "\xf0\x9f\x98\x80"},
        {"broken UTF-8", typed(U"/t/", kUnkept, U"/lord2"), std::nullopt},
        {"under the home folder", typed(U"~/", typedBeyond(0x0418), U""), "/home/op/\xd0\x98"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gameDirectoryPath(c.answer, "/home/op", true), c.expected) << c.what;
}

}  // namespace
}  // namespace vorsk
