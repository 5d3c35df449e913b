// The health pages' colours as #RRGGBB texts (the mobile views carry them as
// text), the same in both themes, and the thresholds that pick them.
#pragma once

#include <QString>

namespace HealthColours {
inline constexpr char kGood[] = "#4ADE80";
inline constexpr char kFair[] = "#FACC15";
inline constexpr char kPoor[] = "#FB923C";
inline constexpr char kBad[] = "#F87171";
inline constexpr char kMuted[] = "#A1A1AA";
inline constexpr char kCurrent[] = "#FDBA74";
inline constexpr char kNoData[] = "#3F3F46";
} // namespace HealthColours

// A latency of 0 or more: up to 150 ms good, to 300 fair, above poor.
QString latencyColour(int ms);
// An uptime percentage: 100 good, 95..99 fair, 80..94 poor, below bad; negative
// (none) muted. The toolkit's uptimeColour as text, under a name of its own.
QString uptimeColourText(int percent);
