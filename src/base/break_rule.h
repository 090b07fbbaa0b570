#pragma once
// When the break key stops being passed on: a command that ignores Ctrl+C
// (or Ctrl+Break) must still be endable from the keyboard, so the third
// press within two seconds ends it instead of being handed to it.
#include <array>
#include <chrono>
#include <optional>

namespace vorsk {

enum class BreakAnswer { PassOn, End };

constexpr std::chrono::milliseconds kBreakWindow{2000};

// The presses that still count: the last two, within the window of the next.
struct BreakPresses {
    std::array<std::optional<std::chrono::steady_clock::time_point>, 2> earlier;
};

// Records a press at `now`. An End starts the count again.
inline BreakAnswer answerToBreak(BreakPresses& presses, std::chrono::steady_clock::time_point now) {
    auto& [first, second] = presses.earlier;
    if (first && second && now - *first < kBreakWindow) {
        presses = {};
        return BreakAnswer::End;
    }
    first = second;
    second = now;
    return BreakAnswer::PassOn;
}

}  // namespace vorsk
