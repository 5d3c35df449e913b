/*
 * Runs `action` for a left release inside the frame and accepts presses and releases of every
 * button.
 */
#include "gui/widgets/click-frame.h"

#include <QMouseEvent>

ClickFrame::ClickFrame(QWidget* parent) : QFrame(parent) {}

void ClickFrame::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ClickFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action) action();
    event->accept();
}
