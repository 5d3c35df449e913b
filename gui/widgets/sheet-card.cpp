#include "gui/widgets/sheet-card.h"

#include <QMouseEvent>
#include <QMoveEvent>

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

void SheetCard::moveEvent(QMoveEvent* event)
{
    ClickFrame::moveEvent(event);
    if (onTravel) onTravel(event->pos().y());
}
