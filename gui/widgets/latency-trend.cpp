/*
 * Splits the width evenly among the days and paints a bar and a label in each slot.
 */
#include "gui/widgets/latency-trend.h"

#include "gui/widgets/chart-colours.h"

#include <QPainter>

#include <cmath>

int LatencyTrend::barHeight(int value)
{
    // A negative value means no data. Heights round down: -1 gives 2 px, 0 gives 3, 200 gives 22,
    // and 400 or more gives 44.
    const double fraction = value < 0 ? 0.06 : qBound(0.08, value / 400.0, 1.0);
    return int(std::floor(fraction * 44));
}

void LatencyTrend::paintEvent(QPaintEvent*)
{
    if (days.isEmpty()) return;
    QPainter painter(this);
    QFont small = font();
    small.setPixelSize(9);
    painter.setFont(small);
    const double slot = double(width()) / days.size();
    // Very narrow slots still get a 1 px bar.
    const double bar = qMax(slot - 4, 1.0);
    painter.setPen(QColor(QLatin1String(ChartColours::kLabel)));
    for (int i = 0; i < days.size(); ++i) {
        const int g = barHeight(days[i].value);
        painter.fillRect(QRectF(i * slot + 2, 46 - g, bar, g), trendColour(days[i].value));
        painter.drawText(QRectF(i * slot, 48, slot, 12), Qt::AlignCenter, days[i].label);
    }
}
