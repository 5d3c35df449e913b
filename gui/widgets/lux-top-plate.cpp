/*
 * Paints a square-cornered plate whose fill ends in the page's base colour, under a 1 px top line
 * that fades out sideways.
 */
#include "gui/widgets/lux-top-plate.h"

#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/surface-painting.h"

#include <QPainter>

LuxTopPlate::LuxTopPlate(QWidget* parent) : QWidget(parent)
{
    makeTransparent(this);
}

void LuxTopPlate::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF r(rect());
    QLinearGradient body = vGradient(r, paletteColor(kBgSurfaceAlt).lighter(124), paletteColor(kBgBase));
    // A third stop holds back the fade into the base colour: at a height of 80, the surface colour
    // is reached at y = 60 and the last 20 px blend out.
    body.setColorAt(0.75, paletteColor(kBgSurface));
    painter.fillRect(r, body);
    QLinearGradient edge(0, 0, width(), 0);
    edge.setColorAt(0, tokenAlpha(kTextPrimary, 0, 0));
    edge.setColorAt(0.5, tokenAlpha(kTextPrimary, 52, 90));
    edge.setColorAt(1, tokenAlpha(kTextPrimary, 0, 0));
    painter.fillRect(QRectF(0, 0, width(), 1), edge);
}
