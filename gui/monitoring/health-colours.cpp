#include "gui/monitoring/health-colours.h"

QString latencyColour(int ms)
{
    if (ms <= 150) return QLatin1String(HealthColours::kGood);
    return QLatin1String(ms <= 300 ? HealthColours::kFair : HealthColours::kPoor);
}

QString uptimeColourText(int percent)
{
    if (percent < 0) return QLatin1String(HealthColours::kMuted);
    if (percent >= 100) return QLatin1String(HealthColours::kGood);
    if (percent >= 95) return QLatin1String(HealthColours::kFair);
    return QLatin1String(percent >= 80 ? HealthColours::kPoor : HealthColours::kBad);
}
