#include "terminal/window_growth.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorsk {
namespace {

TEST(WindowGrowth, AsksASmallWindowOnceToReachTheScreenSize) {
    struct Case {
        WindowSize size;
        const char* request;
    };
    const Case cases[] = {
        {{24, 80}, "\x1b[8;25;80t"},
        {{25, 79}, "\x1b[8;25;80t"},
        {{10, 132}, "\x1b[8;25;132t"},  // only what is short grows
        {{50, 40}, "\x1b[8;50;80t"},
        {{25, 80}, ""},
        {{60, 200}, ""},
        {{0, 0}, ""},  // size unknown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.rows << "x" << c.size.columns);
        WindowGrowth growth;
        EXPECT_EQ(growth.askFor(c.size), c.request);
        EXPECT_EQ(growth.askFor(c.size), "") << "asked once";
    }
}

TEST(WindowGrowth, GivesBackOnlyAWindowStillTheSizeItWasAskedToBe) {
    WindowGrowth growth;
    growth.askFor({24, 80});
    EXPECT_EQ(growth.shrinkBack(), "") << "not grown yet";
    growth.sizeSeen({25, 80});
    EXPECT_EQ(growth.shrinkBack(), "\x1b[8;24;80t");
    growth.sizeSeen({30, 100});
    EXPECT_EQ(growth.shrinkBack(), "") << "resized by hand since";

    WindowGrowth refused;
    refused.askFor({24, 80});
    refused.sizeSeen({24, 80});
    EXPECT_EQ(refused.shrinkBack(), "");
    refused.sizeRestored();
    EXPECT_EQ(refused.askFor({24, 80}), "") << "a terminal that refused is not asked again";

    WindowGrowth notAsked;
    notAsked.sizeSeen({25, 80});
    EXPECT_EQ(notAsked.shrinkBack(), "");
}

// The size given back is the one the window started with, never one it had
// for a while since: shrunk and grown back, a window that started at 80x25
// is left at 80x25.
TEST(WindowGrowth, GivesBackTheSizeAtTheStartAndNoneSeenInBetween) {
    struct Case {
        const char* name;
        std::vector<WindowSize> seen;  // at the start, then after resizes by hand
        const char* back;
    };
    const Case cases[] = {
        {"started large enough, shrunk, grown back", {{25, 80}, {18, 59}}, ""},
        {"started larger, shrunk, grown", {{40, 120}, {18, 59}}, "\x1b[8;40;120t"},
        {"started small, resized smaller, grown", {{24, 80}, {18, 59}}, "\x1b[8;24;80t"},
        {"started small, grown at once", {{24, 80}}, "\x1b[8;24;80t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowGrowth growth;
        for (const WindowSize& size : c.seen) growth.sizeSeen(size);
        const std::string request = growth.askFor(c.seen.back());
        ASSERT_EQ(request, "\x1b[8;25;80t");
        growth.sizeSeen({25, 80});
        EXPECT_EQ(growth.shrinkBack(), c.back);
    }
}

// A stop gives the window back with the terminal; continuing takes both again.
TEST(WindowGrowth, AsksAgainAfterAStopGaveTheWindowBack) {
    WindowGrowth growth;
    growth.askFor({24, 80});
    growth.sizeSeen({25, 80});
    growth.sizeRestored();
    EXPECT_EQ(growth.shrinkBack(), "");
    EXPECT_EQ(growth.askFor({24, 80}), "\x1b[8;25;80t");
}

}  // namespace
}  // namespace vorsk
