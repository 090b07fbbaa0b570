#include "terminal/window_growth.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(growth.giveBack(), "") << "not grown yet";
    growth.sizeSeen({25, 80});
    EXPECT_EQ(growth.giveBack(), "\x1b[8;24;80t");
    growth.sizeSeen({30, 100});
    EXPECT_EQ(growth.giveBack(), "") << "resized by hand since";

    WindowGrowth refused;
    refused.askFor({24, 80});
    refused.sizeSeen({24, 80});
    EXPECT_EQ(refused.giveBack(), "");
    refused.givenBack();
    EXPECT_EQ(refused.askFor({24, 80}), "") << "a terminal that refused is not asked again";

    WindowGrowth notAsked;
    notAsked.sizeSeen({25, 80});
    EXPECT_EQ(notAsked.giveBack(), "");
}

// A stop gives the window back with the terminal; continuing takes both again.
TEST(WindowGrowth, AsksAgainAfterAStopGaveTheWindowBack) {
    WindowGrowth growth;
    growth.askFor({24, 80});
    growth.sizeSeen({25, 80});
    growth.givenBack();
    EXPECT_EQ(growth.giveBack(), "");
    EXPECT_EQ(growth.askFor({24, 80}), "\x1b[8;25;80t");
}

}  // namespace
}  // namespace vorsk
