/*
 * Paints a raised panel from back to front: shadow, surface, accent wash, rim, then a light line
 * inside the top edge.
 */
#include "gui/widgets/lux-panel-champagne.h"

#include "gui/base/theme-palette.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/surface-painting.h"

#include <QPainter>

LuxPanelChampagne::LuxPanelChampagne(QWidget* parent) : QWidget(parent)
{
    makeTransparent(this);
}

void LuxPanelChampagne::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 5.5 px kept free below leave room for the shadow: at a height of 100 the panel runs from
    // 0.5 to 94.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -5.5);
    paintShadow(painter, r, lightTheme ? 8 : 22, 14);
    fillRounded(painter, r, 14, paletteColor(kBgSurface));
    fillRounded(painter, r, 14,
                vGradient(r, tokenAlpha(kAccentLight, 30, 60), tokenAlpha(kAccentDark, 12, 30)));
    strokeRounded(painter, r, 14,
                  vGradient(r, tokenAlpha(kAccentLight, 96, 140), tokenAlpha(kAccentLight, 26, 60)));
    // Starting one corner radius (14) in keeps the line off the curves.
    hairline(painter, r.left() + 14, r.right() - 14, r.top() + 1.5, rgbAlpha(255, 244, 224, 30, 160));
}
