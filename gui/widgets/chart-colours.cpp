#include "gui/widgets/chart-colours.h"

using namespace ChartColours;

QColor uptimeColour(int percent)
{
    if (percent < 0) return QColor(QLatin1String(kNoData));
    if (percent >= 100) return QColor(QLatin1String(kGood));
    if (percent >= 95) return QColor(QLatin1String(kFair));
    if (percent >= 80) return QColor(QLatin1String(kPoor));
    return QColor(QLatin1String(kBad));
}

QColor trendColour(int ms)
{
    if (ms < 0) return QColor(QLatin1String(kNoData));
    if (ms <= 150) return QColor(QLatin1String(kGood));
    if (ms <= 300) return QColor(QLatin1String(kFair));
    return QColor(QLatin1String(kPoor));
}

QColor sampleColour(int ms)
{
    if (ms < 0) return QColor(QLatin1String(kBad));
    return trendColour(ms);
}
