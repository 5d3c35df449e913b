#include "gui/monitoring/health-colours.h"

QString latencyColour(int ms)
{
    return QLatin1String(HealthBands::latencyBand(ms));
}

QString uptimeColourText(int percent)
{
    return QLatin1String(percent < 0 ? HealthBands::kMuted : HealthBands::uptimeBand(percent));
}
