/*
 * Paints a raised panel from theme colours: shadow, a fill that darkens downwards, a rim and a
 * light line inside the top edge.
 */
#include "gui/widgets/lux-panel.h"

#include "gui/base/theme-palette.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/surface-painting.h"

#include <QPainter>

LuxPanel::LuxPanel(QWidget* parent) : QWidget(parent)
{
    makeTransparent(this);
}

void LuxPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -5.5);
    paintShadow(painter, r, lightTheme ? 8 : 22, 14);
    // lighter(116) makes the top 16 % brighter than the token, so the panel seems lit from above;
    // the rim fades downwards likewise.
    fillRounded(painter, r, 14,
                vGradient(r, paletteColor(kBgSurfaceAlt).lighter(116), paletteColor(kBgSurface)));
    strokeRounded(painter, r, 14,
                  vGradient(r, tokenAlpha(kTextPrimary, 44, 90), tokenAlpha(kTextPrimary, 10, 40)));
    hairline(painter, r.left() + 14, r.right() - 14, r.top() + 1.5, rgbAlpha(255, 255, 255, 20, 140));
}
