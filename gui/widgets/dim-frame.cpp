/*
 * Adds to the click handling it inherits a fill whose opacity follows `level`.
 */
#include "gui/widgets/dim-frame.h"

#include "gui/base/theme-palette.h"

#include <QPainter>

DimFrame::DimFrame(QWidget* parent) : ClickFrame(parent) {}

void DimFrame::setColor(const QColor& value)
{
    if (value == color) return;
    color = value;
    update();
}

void DimFrame::setLevel(double value)
{
    if (value == level) return;
    level = value;
    update();
}

void DimFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor fill = color;
    // Replaces any alpha in `color`: level 0.5 gives 64 in the dark theme, 32 in the light one.
    fill.setAlpha(int((lightTheme ? 64 : 128) * level));
    painter.fillRect(rect(), fill);
}
