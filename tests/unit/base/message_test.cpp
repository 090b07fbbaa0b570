#include "base/message.h"

#include <gtest/gtest.h>

namespace vorsk {
namespace {

TEST(Message, EachSlotTakesTheNextPartInTurn) {
    struct Case {
        const char* name;
        const char* text;
        std::initializer_list<std::string_view> parts;
        const char* expected;
    };
    const Case cases[] = {
        {"no slot", "Invalid directory", {}, "Invalid directory"},
        {"two slots in order",
         "Cannot execute {}: {}",
         {"IGM.EXE", "refused"},
         "Cannot execute IGM.EXE: refused"},
        {"a slot at each end",
         "{} is a DOS program; install {}",
         {"IGM.COM", "dosbox"},
         "IGM.COM is a DOS program; install dosbox"},
        {"a part holding braces is not read again", "{} and {}", {"{}", "b"}, "{} and b"},
        {"a slot without a part stays",
         "{} could not be run in {}",
         {"IGM.COM"},
         "IGM.COM could not be run in {}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(message(c.text, c.parts), c.expected);
    }
}

}  // namespace
}  // namespace vorsk
