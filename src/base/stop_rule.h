#pragma once
// What a waiting program does with a command that has stopped itself: nobody
// else could continue it, so it is continued, and ended when it stops again
// this soon after, so that it can neither hold the wait nor loop for ever.
#include <chrono>
#include <optional>

namespace vorsk {

enum class StopAnswer { Continue, End };

constexpr std::chrono::milliseconds kStopAgainTime{1000};

// `continuedAt`: when the command was last continued, if ever.
inline StopAnswer answerToStop(std::optional<std::chrono::steady_clock::time_point> continuedAt,
                               std::chrono::steady_clock::time_point now) {
    return continuedAt && now - *continuedAt < kStopAgainTime ? StopAnswer::End
                                                              : StopAnswer::Continue;
}

}  // namespace vorsk
