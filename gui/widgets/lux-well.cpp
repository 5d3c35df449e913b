/*
 * Paints a sunken well from theme colours: a fill that starts darker than the page base, a shadow
 * line, then a rim.
 */
#include "gui/widgets/lux-well.h"

#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/surface-painting.h"

#include <QPainter>

LuxWell::LuxWell(QWidget* parent) : QWidget(parent)
{
    makeTransparent(this);
}

void LuxWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    fillRounded(painter, r, 10, vGradient(r, paletteColor(kBgBase).darker(112), paletteColor(kBgSurface)));
    // An inner shadow under the top edge.
    hairline(painter, r.left() + 10, r.right() - 10, r.top() + 1, rgbAlpha(0, 0, 0, 90, 30));
    // The rim is fully clear at the top, so it leaves the shadow line alone and shows more and
    // more towards the bottom edge.
    strokeRounded(painter, r, 10,
                  vGradient(r, tokenAlpha(kTextPrimary, 0, 0), tokenAlpha(kTextPrimary, 16, 60)));
}
