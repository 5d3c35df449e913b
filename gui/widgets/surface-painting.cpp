#include "gui/widgets/surface-painting.h"

#include "gui/base/theme-palette.h"
#include "gui/widgets/paint-helpers.h"

#include <QPainter>
#include <QWidget>

QLinearGradient vGradient(const QRectF& r, const QColor& a, const QColor& b)
{
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, a);
    gradient.setColorAt(1, b);
    return gradient;
}

QColor tokenAlpha(int index, int dark, int light)
{
    return themeAlpha(paletteColor(index), dark, light);
}

QColor rgbAlpha(int r, int g, int b, int dark, int light)
{
    return QColor(r, g, b, lightTheme ? light : dark);
}

void paintShadow(QPainter& painter, const QRectF& r, int strength, double radius)
{
    painter.setPen(Qt::NoPen);
    for (int n = 3; n >= 1; --n) {
        painter.setBrush(QColor(0, 0, 0, strength / n));
        painter.drawRoundedRect(r.adjusted(0, n, 0, n + 2), radius + n, radius + n);
    }
}

void fillRounded(QPainter& painter, const QRectF& r, double radius, const QBrush& brush)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawRoundedRect(r, radius, radius);
}

void strokeRounded(QPainter& painter, const QRectF& r, double radius, const QBrush& brush)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(brush, 1));
    painter.drawRoundedRect(r, radius, radius);
}

void hairline(QPainter& painter, double x1, double x2, double y, const QColor& colour)
{
    painter.setPen(QPen(colour, 1));
    painter.drawLine(QPointF(x1, y), QPointF(x2, y));
}

void makeTransparent(QWidget* widget)
{
    widget->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
}
