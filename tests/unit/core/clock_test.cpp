// Seconds since midnight from the time of day, and the whole part of a value.
#include <gtest/gtest.h>

#include "core/clock.h"

namespace vorsk {
namespace {

TEST(ClockSecondsTest, CountsHundredthsSinceMidnight) {
    struct Case {
        TimeOfDay time;
        float seconds;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0.0f},
        {{0, 0, 0, 1}, 0.01f},
        {{12, 0, 0, 0}, 43200.0f},
        {{1, 2, 3, 45}, 3723.45f},
        {{23, 59, 58, 0}, 86398.0f},
        // The nearest single-precision value to 86399.99 lies just below a day.
        {{23, 59, 59, 99}, 86399.9921875f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time.hours << ':' << c.time.minutes << ':'
                                        << c.time.seconds << '.' << c.time.hundredths);
        EXPECT_EQ(clockSeconds(c.time), c.seconds);
    }
    EXPECT_LT(clockSeconds({23, 59, 59, 99}), 86400.0f);
}

TEST(WholePartTest, CutsTowardZero) {
    struct Case {
        double value;
        double whole;
    };
    const Case cases[] = {{59.99, 59.0}, {60.0, 60.0}, {0.4, 0.0}, {-2.5, -2.0}, {-0.5, 0.0}};
    for (const auto& c : cases) EXPECT_EQ(wholePart(c.value), c.whole) << c.value;
}

}  // namespace
}  // namespace vorsk
