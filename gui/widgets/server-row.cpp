/*
 * Turns a row's hover, press and selection flags into the fades of one StateLayer. The setters and
 * mouse handlers change flags and call syncHoverLayer, which derives both fades from the flags
 * alone, so no handler needs to know what the others did.
 */
#include "gui/widgets/server-row.h"

#include "gui/widgets/state-layer.h"

#include <QMouseEvent>

ServerRow::ServerRow(QWidget* parent) : ClickFrame(parent), stateLayer(new StateLayer(this)) {}

void ServerRow::setAnchor(QWidget* widget)
{
    anchorWidget = widget;
    positionGlow();
}

void ServerRow::setSelected(bool on)
{
    selected = on;
    syncHoverLayer();
}

void ServerRow::setChildHovered(bool on)
{
    childHovered = on;
    syncHoverLayer();
}

void ServerRow::positionGlow()
{
    // Without an anchor inside the row there is nothing to map from, and the overlay stays where
    // it was.
    if (!anchorWidget || !isAncestorOf(anchorWidget)) return;
    const QPoint centre =
        anchorWidget->mapTo(this, QPoint(anchorWidget->width() / 2, anchorWidget->height() / 2));
    // 24 is half the overlay's 48: an anchor centred on (30, 28) puts it at (6, 4).
    stateLayer->move(centre - QPoint(24, 24));
    stateLayer->lower();
}

void ServerRow::syncHoverLayer()
{
    // A hovered child mutes only the hover fade; selection mutes both.
    stateLayer->glideHover(hovered && !childHovered && !selected ? 1.0 : 0.0);
    stateLayer->glidePress(pressed && !selected ? 1.0 : 0.0);
}

void ServerRow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    pressed = true;
    syncHoverLayer();
}

void ServerRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action) action();
    event->accept();
    pressed = false;
    syncHoverLayer();
}

void ServerRow::enterEvent(QEnterEvent*)
{
    hovered = true;
    syncHoverLayer();
}

void ServerRow::leaveEvent(QEvent*)
{
    hovered = false;
    pressed = false;
    syncHoverLayer();
}

void ServerRow::resizeEvent(QResizeEvent* event)
{
    ClickFrame::resizeEvent(event);
    positionGlow();
}
