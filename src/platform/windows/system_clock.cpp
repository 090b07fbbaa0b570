/*
 * Gives local wall time in hundredths of a second (999 ms becomes 99) and a steady time that clock
 * changes never move.
 */
#include <windows.h>

#include "core/clock.h"

namespace vorsk {

TimeOfDay SystemClock::timeOfDay() const {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return TimeOfDay{local.wHour, local.wMinute, local.wSecond % 60, local.wMilliseconds / 10};
}

MonoTime SystemClock::now() const {
    return std::chrono::duration_cast<MonoTime>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace vorsk
