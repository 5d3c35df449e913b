/*
 * Paints samples as bars that grow with latency up to 400 ms.
 */
#include "gui/widgets/sparkline.h"

#include "gui/widgets/chart-colours.h"

#include <QPainter>

#include <cmath>

int Sparkline::barHeight(int sample, int height)
{
    // In a height of 42, 100 ms gives 10 px, 400 ms or more and a failed sample give 40, and 20 ms
    // is raised from 2.0 to no more than the minimum of 2.
    const double fraction = sample < 0 ? 1.0 : qMin(sample / 400.0, 1.0);
    const int e = int(std::floor((height - 2) * fraction));
    return e < 3 ? 2 : e;
}

void Sparkline::paintEvent(QPaintEvent*)
{
    if (samples.isEmpty()) return;
    QPainter painter(this);
    const double slot = double(width()) / qMax(int(samples.size()), 24);
    const double bar = qMax(slot - 1, 1.0);
    for (int i = 0; i < samples.size(); ++i) {
        const int e = barHeight(samples[i], height());
        painter.fillRect(QRectF(i * slot, height() - e, bar, e), sampleColour(samples[i]));
    }
}
