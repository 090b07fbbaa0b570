#pragma once
// Time of day with hundredths, and a monotonic clock for waits.
#include <chrono>
#include <cmath>

namespace vorsk {

using MonoTime = std::chrono::nanoseconds;  // since an arbitrary fixed point
using Duration = std::chrono::nanoseconds;

struct TimeOfDay {
    int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimeOfDay timeOfDay() const = 0;
    virtual MonoTime now() const = 0;
};

inline constexpr int kSecondsPerDay = 86400;

// Seconds since midnight: computed exactly in hundredths, then rounded to
// the nearest single-precision value.
inline float clockSeconds(const TimeOfDay& t) {
    long hundredths = ((t.hours * 60L + t.minutes) * 60L + t.seconds) * 100L + t.hundredths;
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

// The value without its fraction, toward zero.
inline double wholePart(double value) { return std::trunc(value); }

// Local time of day and the steady clock.
class SystemClock final : public Clock {
public:
    TimeOfDay timeOfDay() const override;
    MonoTime now() const override;
};

}  // namespace vorsk
