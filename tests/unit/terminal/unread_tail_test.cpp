// The unread tail of what was passed to a command, matched against what its
// terminal still held.
#include "terminal/unread_tail.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace vorsk {
namespace {

using namespace std::chrono_literals;

TEST(UnreadTail, IsTheTailAsTypedWithItsTimes) {
    struct Case {
        const char* what;
        std::vector<TypedBytes> passed;
        std::string left;
        std::vector<TypedBytes> tail;
    };
    const Case cases[] = {
        {"nothing left", {{"abc", 1s}}, "", {}},
        {"all of it", {{"ab", 1s}, {"c", 2s}}, "abc", {{"ab", 1s}, {"c", 2s}}},
        {"part of a chunk", {{"first\rab", 1s}, {"c", 2s}}, "abc", {{"ab", 1s}, {"c", 2s}}},
        // The terminal made Enter a line feed; a typed Ctrl+J was one.
        {"Enter and Ctrl+J", {{"x\r", 1s}, {"ab\ncd\r", 2s}}, "ab\ncd\n", {{"ab\ncd\r", 2s}}},
        // An Esc typed on its own, and letters a while later.
        {"Esc then letters",
         {{"r\r", 1s}, {"\x1b", 2s}, {"ab", 2600ms}},
         "\x1b"
         "ab",
         {{"\x1b", 2s}, {"ab", 2600ms}}},
        // The erase key took q out: both are given back, as typed.
        {"an erased character", {{"first\rxyq\x7f", 1s}}, "xy", {{"xyq\x7f", 1s}}},
        {"left that was never passed", {{"ab", 1s}}, "zz", {{"zz", 1s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(unreadTail(c.passed, c.left), c.tail);
    }
}

}  // namespace
}  // namespace vorsk
