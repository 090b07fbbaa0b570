#include "base/stop_rule.h"

#include <gtest/gtest.h>

namespace vorsk {
namespace {

using namespace std::chrono_literals;

// The first stop is always continued; after that, only a stop a full second
// or more after the last continue.
TEST(StopRule, EndsOnlyAStopWithinASecondOfTheLastContinue) {
    const std::chrono::steady_clock::time_point start{100s};
    struct Case {
        std::optional<std::chrono::milliseconds> continuedBefore;
        StopAnswer answer;
    };
    const Case cases[] = {
        {std::nullopt, StopAnswer::Continue},
        {0ms, StopAnswer::End},
        {999ms, StopAnswer::End},
        {1000ms, StopAnswer::Continue},
        {5000ms, StopAnswer::Continue},
    };
    for (const Case& c : cases) {
        std::optional<std::chrono::steady_clock::time_point> continuedAt;
        if (c.continuedBefore) continuedAt = start - *c.continuedBefore;
        EXPECT_EQ(answerToStop(continuedAt, start), c.answer)
            << (c.continuedBefore ? c.continuedBefore->count() : -1);
    }
}

}  // namespace
}  // namespace vorsk
