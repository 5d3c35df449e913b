/*
 * Paints a rounded card from back to front: shadow, gradient fill, gradient outline and a light
 * line under the top edge.
 */
#include "gui/widgets/lux-cell.h"

#include "gui/base/theme-palette.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/surface-painting.h"

#include <QPainter>

LuxCell::LuxCell(QWidget* parent) : QWidget(parent)
{
    makeTransparent(this);
}

void LuxCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 4.5 px kept free at the bottom give the shadow room inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -4.5);
    paintShadow(painter, r, lightTheme ? 8 : 20, 12);
    fillRounded(painter, r, 12,
                vGradient(r, paletteColor(kBgSurfaceAlt).lighter(118), paletteColor(kBgSurface)));
    strokeRounded(painter, r, 12,
                  vGradient(r, tokenAlpha(kTextPrimary, 48, 90), tokenAlpha(kTextPrimary, 8, 40)));
    // Starts and ends one corner radius in, clear of the curves.
    hairline(painter, r.left() + 12, r.right() - 12, r.top() + 1.5, rgbAlpha(255, 255, 255, 18, 140));
}
