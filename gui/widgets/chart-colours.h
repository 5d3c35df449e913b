// The health charts' fixed colours, the same in both themes; the health pages
// colour their figures with them too.
#pragma once

#include <QColor>

namespace ChartColours {
inline constexpr char kGood[] = "#4ADE80";
inline constexpr char kFair[] = "#FACC15";
inline constexpr char kPoor[] = "#FB923C";
inline constexpr char kBad[] = "#F87171";
inline constexpr char kNoData[] = "#3F3F46";
inline constexpr char kLabel[] = "#A1A1AA";
} // namespace ChartColours

// An uptime percentage: 100 good, 95..99 fair, 80..94 poor, below bad; negative no data.
QColor uptimeColour(int percent);

// A day's average latency: up to 150 ms good, to 300 fair, above poor; negative no data.
QColor trendColour(int ms);

// One latency sample: as a day's average, but a failed (negative) sample is bad.
QColor sampleColour(int ms);
