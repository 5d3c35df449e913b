/*
 * Paints a flat panel from one translucent fill, a fading rim and a top highlight.
 */
#include "gui/widgets/lux-rim.h"

#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/surface-painting.h"

#include <QPainter>

LuxRim::LuxRim(QWidget* parent) : QWidget(parent)
{
    makeTransparent(this);
}

void LuxRim::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With no shadow to make room for, the inset is half a pixel on all four sides, unlike the
    // raised panels' deeper bottom gap.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    fillRounded(painter, r, 16, tokenAlpha(kBgSurfaceAlt, 60, 120));
    strokeRounded(painter, r, 16,
                  vGradient(r, tokenAlpha(kTextPrimary, 64, 110), tokenAlpha(kTextPrimary, 14, 40)));
    hairline(painter, r.left() + 16, r.right() - 16, r.top() + 1.5, rgbAlpha(255, 255, 255, 20, 140));
}
