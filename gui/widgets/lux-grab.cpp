/*
 * Paints a small rounded bar with a vertical gradient and a light line along its top edge.
 */
#include "gui/widgets/lux-grab.h"

#include "gui/base/theme-palette.h"
#include "gui/widgets/paint-helpers.h"

#include <QPainter>

LuxGrab::LuxGrab(QWidget* parent) : QWidget(parent)
{
    setFixedSize(40, 4);
    setStyleSheet(QStringLiteral("background:transparent;border:none;"));
}

void LuxGrab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, paletteColor(24).lighter(118));
    fill.setColorAt(1, paletteColor(kBorderMedium));
    // The body is filled without an outline; the highlight pen is set only afterwards, so it
    // affects the line alone.
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(r, 2, 2);
    QPen highlight(QColor(255, 255, 255, lightTheme ? 120 : 46), 0.8, Qt::SolidLine, Qt::SquareCap,
                   Qt::BevelJoin);
    painter.setPen(highlight);
    // The ends are pulled in by 2 px, the corner radius, to follow the rounded shape.
    painter.drawLine(QPointF(r.left() + 2, r.top() + 0.6), QPointF(r.right() - 2, r.top() + 0.6));
}
