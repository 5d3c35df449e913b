#include "gui/widgets/chart-colours.h"

#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"

using namespace HealthBands;

namespace {

// A band colour as drawn: the light theme takes its readable shade (and a pale
// no-data grey); the dark theme draws the band as it stands.
QColor band(const char* hex)
{
    const QColor colour{QLatin1String(hex)};
    return lightTheme ? tc(colour) : colour;
}

} // namespace

QColor uptimeColour(int percent)
{
    return band(percent < 0 ? kNoData : uptimeBand(percent));
}

QColor trendColour(int ms)
{
    return band(ms < 0 ? kNoData : latencyBand(ms));
}

QColor sampleColour(int ms)
{
    return band(ms < 0 ? kBad : latencyBand(ms));
}
