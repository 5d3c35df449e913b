/*
 * Paints a raised panel in fixed colours, with a light rim and a dark line at the bottom edge, and
 * never consults the theme.
 */
#include "gui/widgets/lux-panel-light.h"

#include "gui/widgets/surface-painting.h"

#include <QPainter>

LuxPanelLight::LuxPanelLight(QWidget* parent) : QWidget(parent)
{
    makeTransparent(this);
}

void LuxPanelLight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -5.5);
    paintShadow(painter, r, 26, 14);
    fillRounded(painter, r, 14, vGradient(r, QColor(251, 248, 242), QColor(227, 221, 209)));
    // Another half pixel in, so the rim lies inside the fill's edge, 1 px from the widget's left,
    // top and right.
    strokeRounded(painter, r.adjusted(0.5, 0.5, -0.5, -0.5), 14, QColor(255, 255, 255, 200));
    hairline(painter, r.left() + 14, r.right() - 14, r.bottom() - 0.5, QColor(0, 0, 0, 40));
}
