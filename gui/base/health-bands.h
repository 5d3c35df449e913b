// The bands the interface grades latency and uptime in, and their colours as
// #RRGGBB texts as the dark theme draws them (the light theme's remap table
// darkens them): the server list, the health pages and their charts all
// colour a figure alike.
#pragma once

namespace HealthBands {
inline constexpr char kGood[] = "#4ADE80";
inline constexpr char kFair[] = "#FACC15";
inline constexpr char kPoor[] = "#FB923C";
inline constexpr char kBad[] = "#F87171";
inline constexpr char kNoData[] = "#3F3F46";
inline constexpr char kMuted[] = "#A1A1AA";

// A latency of 0 or more: up to 150 ms good, to 300 fair, above poor.
const char* latencyBand(int ms);
// An uptime percentage of 0 or more: 100 good, 95..99 fair, 80..94 poor, below bad.
const char* uptimeBand(int percent);
} // namespace HealthBands
