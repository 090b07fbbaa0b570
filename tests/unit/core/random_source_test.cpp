#include "core/random_source.h"

#include <gtest/gtest.h>

#include <vector>

#include "menu/screen_saver.h"

namespace vorsk {
namespace {

constexpr float kStateRange = 16777216.0f;

TEST(RandomSource, StartsAt327680) { EXPECT_EQ(RandomSource{}.randomState, 327680u); }

// Each step is state * 16598013 + 12820163 modulo 2^24, returned as
// state / 2^24. The expected states were worked out by hand from that.
TEST(RandomSource, NextRandomStepsTheStateAndReturnsItsFraction) {
    struct Case {
        std::uint32_t before;
        std::uint32_t after;
    };
    const Case cases[] = {
        {327680, 11837123},   {5825792, 9236419}, {9236419, 8625018},
        {8625018, 1520725},   {1520725, 6657476}, {13497921, 0},  // the lowest value
        {12895468, 16777215},  // the highest value, still below 1
    };
    for (const auto& c : cases) {
        RandomSource random{c.before};
        const float value = random.nextRandom();
        EXPECT_EQ(random.randomState, c.after) << c.before;
        EXPECT_EQ(value, static_cast<float>(c.after) / kStateRange) << c.before;
        EXPECT_LT(value, 1.0f);
    }
}

// The reading widened to double; the XOR of its top two 16-bit words
// replaces bits 8-23, bits 0-7 stay. 43200.0 is 0x40E5180000000000, so the
// word is 0x40E5 ^ 0x1800 = 0x58E5.
TEST(RandomSource, SeedReplacesBits8To23AndKeepsTheLowByte) {
    struct Case {
        std::uint32_t before;
        float reading;
        std::uint32_t after;
    };
    const Case cases[] = {
        {327680, 43200.0f, 0x58E500},    // 5825792
        {0xFFFFFF, 43200.0f, 0x58E5FF},  // the low byte survives
        {3904268, 43262.5f, 0x5F350C},   // 0x40E51FD0 -> 0x40E5 ^ 0x1FD0
        {327680, 0.05f, 0xA63000},       // just after midnight: 0x3FA99999 -> 0x3FA9 ^ 0x9999
        {327680, 86399.95f, 0x570A00},   // just before: 0x40F517FF -> 0x40F5 ^ 0x17FF
    };
    for (const auto& c : cases) {
        RandomSource random{c.before};
        random.seedRandom(c.reading);
        EXPECT_EQ(random.randomState, c.after) << c.reading;
    }
}

struct CycleValues {
    int row, column, caption, colour;
};

void expectCycles(RandomSource& random, const std::vector<CycleValues>& expected, const char* run) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SaverCycle cycle = drawCycle(random);
        const CycleValues& e = expected[i];
        EXPECT_EQ(cycle.row, e.row) << run << " cycle " << i + 1;
        EXPECT_EQ(cycle.column, e.column) << run << " cycle " << i + 1;
        EXPECT_EQ(cycle.caption, e.caption) << run << " cycle " << i + 1;
        EXPECT_EQ(cycle.colour, e.colour) << run << " cycle " << i + 1;
    }
}

// Whole saver runs as the seed and four draws a cycle give them: row from
// value * 20 (0 taken as 1), column from value * 70 (likewise), caption from
// value * 17 plus 1, colour from value * 14. The second run keeps the low
// byte that the first left behind (state 3904268 = 0x3B930C after three
// cycles), so it is not the same as a fresh run at that time.
TEST(RandomSource, SaverRunsFromTheFirstSeedOnward) {
    RandomSource random;
    random.seedRandom(43200.0f);
    ASSERT_EQ(random.randomState, 5825792u);
    expectCycles(random, {{11, 35, 2, 5}, {1, 18, 4, 0}, {7, 69, 3, 3}}, "first run at noon");
    ASSERT_EQ(random.randomState, 3904268u);

    random.seedRandom(43262.5f);
    ASSERT_EQ(random.randomState, 6239500u);
    expectCycles(random, {{11, 52, 17, 10}, {18, 61, 13, 4}}, "second run");

    RandomSource afterMidnight;
    afterMidnight.seedRandom(0.05f);
    expectCycles(afterMidnight, {{11, 49, 15, 4}, {1, 19, 5, 11}}, "first run just after midnight");
}

}  // namespace
}  // namespace vorsk
