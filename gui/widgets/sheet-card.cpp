/*
 * Keeps mouse events on a card, strokes its outline and reports its moves through onTravel. The
 * mouse handlers accept the event without calling ClickFrame, so it neither reaches the parent nor
 * runs the base's handling.
 */
#include "gui/widgets/sheet-card.h"

#include "gui/base/theme-palette.h"
#include "gui/widgets/paint-helpers.h"

#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>

SheetCard::SheetCard(QWidget* parent) : ClickFrame(parent) {}

void SheetCard::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void SheetCard::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void SheetCard::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void SheetCard::paintEvent(QPaintEvent* event)
{
    ClickFrame::paintEvent(event);
    const double w = width();
    const double h = height();
    // One open path, up the left side, over the top and down the right; the bottom edge gets no
    // line. Qt's angles run counter-clockwise, so 180 with a sweep of -90 goes from the left side
    // to the top, and the 32 px boxes give a radius of 16.
    QPainterPath outline(QPointF(0.5, h));
    outline.lineTo(0.5, 16.5);
    outline.arcTo(QRectF(0.5, 0.5, 32, 32), 180, -90);
    outline.lineTo(w - 16.5, 0.5);
    outline.arcTo(QRectF(w - 32.5, 0.5, 32, 32), 90, -90);
    outline.lineTo(w - 0.5, h);
    QColor edge = paletteColor(kTextPrimary);
    QLinearGradient shade(0, 0, 0, h);
    const int alphas[3] = {lightTheme ? 90 : 52, lightTheme ? 40 : 12, lightTheme ? 30 : 6};
    const double stops[3] = {0, 0.35, 1};
    for (int i = 0; i < 3; ++i) {
        edge.setAlpha(alphas[i]);
        shade.setColorAt(stops[i], edge);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QBrush(shade), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

void SheetCard::moveEvent(QMoveEvent* event)
{
    ClickFrame::moveEvent(event);
    if (onTravel) onTravel(event->pos().y());
}
