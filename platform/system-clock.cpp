/*
 * Reads two Linux clocks and folds seconds and nanoseconds into one integer; no state is kept.
 */
#include "platform/system-clock.h"

#include <time.h>

namespace OrvoPlatform {

uint64_t SystemClock::bootTimeMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    // 12 s and 345678901 ns give 12345; the rest is cut off.
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint64_t SystemClock::wallTime100ns()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    // 1 s and 250 ns give 10000002.
    return static_cast<uint64_t>(ts.tv_sec) * 10000000u + static_cast<uint64_t>(ts.tv_nsec) / 100u;
}

} // namespace OrvoPlatform
