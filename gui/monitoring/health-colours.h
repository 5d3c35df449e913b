// The health pages' colours as #RRGGBB texts (the mobile views carry them as
// text), the same in both themes, and the thresholds that pick them.
#pragma once

#include "gui/base/health-bands.h"

#include <QString>

namespace HealthColours {
using HealthBands::kBad;
using HealthBands::kFair;
using HealthBands::kGood;
using HealthBands::kMuted;
using HealthBands::kNoData;
using HealthBands::kPoor;
inline constexpr char kCurrent[] = "#FDBA74";
} // namespace HealthColours

// A latency of 0 or more: up to 150 ms good, to 300 fair, above poor.
QString latencyColour(int ms);
// An uptime percentage: 100 good, 95..99 fair, 80..94 poor, below bad; negative
// (none) muted.
QString uptimeColourText(int percent);
