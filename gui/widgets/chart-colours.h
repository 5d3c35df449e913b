// The health charts' band colours (a darker shade of each on the light
// theme); the health pages colour their figures with them too.
#pragma once

#include "gui/base/health-bands.h"

#include <QColor>

namespace ChartColours {
using HealthBands::kBad;
using HealthBands::kFair;
using HealthBands::kGood;
using HealthBands::kNoData;
using HealthBands::kPoor;
inline constexpr const char* kLabel = HealthBands::kMuted;
} // namespace ChartColours

// An uptime percentage: 100 good, 95..99 fair, 80..94 poor, below bad; negative no data.
QColor uptimeColour(int percent);

// A day's average latency: up to 150 ms good, to 300 fair, above poor; negative no data.
QColor trendColour(int ms);

// One latency sample: as a day's average, but a failed (negative) sample is bad.
QColor sampleColour(int ms);
