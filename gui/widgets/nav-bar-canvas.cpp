/*
 * Fills the whole bar with a gradient that darkens downwards.
 */
#include "gui/widgets/nav-bar-canvas.h"

#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/surface-painting.h"

#include <QPainter>

NavBarCanvas::NavBarCanvas(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background first, so paintEvent must cover every pixel with opaque
    // colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void NavBarCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF r(rect());
    painter.fillRect(
        r, vGradient(r, paletteColor(kBgSurfaceAlt).lighter(108), paletteColor(kBgBase).darker(112)));
}
