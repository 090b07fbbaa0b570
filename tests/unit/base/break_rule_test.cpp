#include "base/break_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorsk {
namespace {

using namespace std::chrono_literals;

// Presses at these times after the start, and which of them end the command.
TEST(BreakRule, TheThirdPressWithinTwoSecondsEnds) {
    struct Case {
        std::vector<std::chrono::milliseconds> at;
        std::vector<BreakAnswer> answers;
    };
    constexpr auto P = BreakAnswer::PassOn;
    constexpr auto E = BreakAnswer::End;
    const Case cases[] = {
        {{0ms, 100ms}, {P, P}},
        {{0ms, 100ms, 200ms}, {P, P, E}},
        {{0ms, 1000ms, 1999ms}, {P, P, E}},
        {{0ms, 1000ms, 2000ms}, {P, P, P}},
        // a slow first press does not count once two later ones are close
        {{0ms, 3000ms, 3100ms, 3200ms}, {P, P, P, E}},
        // after an end, three more are needed
        {{0ms, 10ms, 20ms, 30ms, 40ms, 50ms}, {P, P, E, P, P, E}},
    };
    const std::chrono::steady_clock::time_point start{100s};
    for (const Case& c : cases) {
        BreakPresses presses;
        std::vector<BreakAnswer> answers;
        for (const auto at : c.at) answers.push_back(answerToBreak(presses, start + at));
        EXPECT_EQ(answers, c.answers) << c.at.size() << " presses, last at " << c.at.back().count();
    }
}

}  // namespace
}  // namespace vorsk
