// Clocks for protocol timers and timestamps: CLOCK_BOOTTIME keeps counting
// through suspend as the Windows tick count does; the wall clock gives the
// precise system time (clock_gettime(2)).
#pragma once

#include <cstdint>

namespace OrvoPlatform {

class SystemClock
{
public:
    // Milliseconds of CLOCK_BOOTTIME; monotonic, never fails on Linux.
    static uint64_t bootTimeMs();
    // CLOCK_REALTIME in 100-nanosecond units since 1970-01-01 (FILETIME minus its epoch offset).
    static uint64_t wallTime100ns();
};

} // namespace OrvoPlatform
