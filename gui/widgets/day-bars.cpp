/*
 * Divides the width evenly among the days and draws each as a coloured block above its label.
 */
#include "gui/widgets/day-bars.h"

#include "gui/widgets/chart-colours.h"

#include <QPainter>

void DayBars::paintEvent(QPaintEvent*)
{
    if (days.isEmpty()) return;
    QPainter painter(this);
    QFont small = font();
    small.setPixelSize(9);
    painter.setFont(small);
    const double slot = double(width()) / days.size();
    // 300 px for 30 days gives 10 px slots and 8 px bars, with 1 px free on both sides.
    const double bar = qMax(slot - 2, 1.0);
    painter.setPen(QColor(QLatin1String(ChartColours::kLabel)));
    for (int i = 0; i < days.size(); ++i) {
        painter.fillRect(QRectF(i * slot + 1, 2, bar, 18), uptimeColour(days[i].value));
        painter.drawText(QRectF(i * slot, 22, slot, 11), Qt::AlignCenter, days[i].label);
    }
}
