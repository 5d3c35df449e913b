/*
 * Paints one horizontal gradient, from clear to the accent and back to clear.
 */
#include "gui/widgets/lux-h-line.h"

#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/surface-painting.h"

#include <QPainter>

LuxHLine::LuxHLine(int peak, QWidget* parent) : QWidget(parent), peakAlpha(peak)
{
    setFixedHeight(1);
    makeTransparent(this);
}

void LuxHLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor accent = paletteColor(kAccentLight);
    QColor clear = accent;
    clear.setAlpha(0);
    // Turns 0..255 into a fraction and clamps it, so a peak of 51 gives 0.2 and 300 gives 1.
    accent.setAlphaF(qBound(0.0, peakAlpha / 255.0, 1.0));
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, clear);
    gradient.setColorAt(0.5, accent);
    gradient.setColorAt(1, clear);
    painter.fillRect(rect(), gradient);
}
