/*
 * Paints a sunken well in fixed colours, whatever the theme.
 */
#include "gui/widgets/lux-well-light.h"

#include "gui/widgets/surface-painting.h"

#include <QPainter>

LuxWellLight::LuxWellLight(QWidget* parent) : QWidget(parent)
{
    makeTransparent(this);
}

void LuxWellLight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Darker above and lighter below, the reverse of a raised panel; the dark top line and light
    // bottom line strengthen the same effect.
    fillRounded(painter, r, 10, vGradient(r, QColor(222, 216, 203), QColor(236, 231, 219)));
    hairline(painter, r.left() + 10, r.right() - 10, r.top() + 1, QColor(0, 0, 0, 46));
    hairline(painter, r.left() + 10, r.right() - 10, r.bottom() - 1, QColor(255, 255, 255, 150));
}
