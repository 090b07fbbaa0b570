/*
 * Reads local time of day from the realtime clock and monotonic time from the steady clock, which
 * setting the system time does not move.
 */
#include "core/clock.h"

#include <sys/time.h>
#include <ctime>

namespace vorsk {

TimeOfDay SystemClock::timeOfDay() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    // A leap second, 60, becomes 0; nanoseconds are cut to hundredths: 987654321 gives 98.
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec % 60,
                     static_cast<int>(ts.tv_nsec / 10'000'000)};
}

MonoTime SystemClock::now() const {
    return std::chrono::duration_cast<MonoTime>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace vorsk
