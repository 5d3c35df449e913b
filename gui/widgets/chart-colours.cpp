#include "gui/widgets/chart-colours.h"

using namespace HealthBands;

QColor uptimeColour(int percent)
{
    return QColor(QLatin1String(percent < 0 ? kNoData : uptimeBand(percent)));
}

QColor trendColour(int ms)
{
    return QColor(QLatin1String(ms < 0 ? kNoData : latencyBand(ms)));
}

QColor sampleColour(int ms)
{
    return QColor(QLatin1String(ms < 0 ? kBad : latencyBand(ms)));
}
