/*
 * Moves a bottom sheet card down with the mouse, then dismisses it or slides it back on release.
 * The press stores the card and its position, and later moves are measured from there. The card
 * sits in a QPointer, so events pass through once it is gone.
 */
#include "gui/shell/pages/sheet-drag.h"

#include "gui/widgets/sheet-card.h"

#include <QMouseEvent>
#include <QPropertyAnimation>

SheetDrag::SheetDrag(QObject* parent) : QObject(parent) {}

bool SheetDrag::handle(SheetCard* card, QMouseEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton) return false;
        sheetCard = card;
        sheetPressY = qRound(event->globalPosition().y());
        sheetStartY = card->y();
        sheetDragging = false;
        return false;
    case QEvent::MouseMove:
        return sheetCard && move(event);
    case QEvent::MouseButtonRelease:
        return sheetCard && release();
    default:
        return false;
    }
}

bool SheetDrag::move(QMouseEvent* event)
{
    const int dy = qRound(event->globalPosition().y()) - sheetPressY;
    if (!sheetDragging && dy > kThreshold) {
        sheetDragging = true;
        // Keeps the moves coming when the pointer leaves the card; release must undo the grab.
        sheetCard->grabMouse();
        if (onDragStart) onDragStart();
    }
    if (!sheetDragging) return false;
    if (dy <= 0) return true;
    const int y = qMax(sheetCard->restY, qMin(sheetCard->maxY, sheetStartY + dy));
    sheetCard->move(0, y);
    return true;
}

bool SheetDrag::release()
{
    const bool wasDragging = sheetDragging;
    // State is cleared before onDismiss runs, so the callback already sees no drag.
    SheetCard* card = sheetCard;
    sheetCard = nullptr;
    sheetDragging = false;
    if (!wasDragging) return false;
    card->releaseMouse();
    // Up to 2 px below rest counts as not moved: with restY 100, 102 settles and 103 dismisses.
    if (card->y() > card->restY + 2) {
        if (card->onDismiss) card->onDismiss();
        return true;
    }
    auto* settle = new QPropertyAnimation(card, "pos", card);
    settle->setDuration(kSettleMs);
    settle->setEasingCurve(QEasingCurve::OutQuad);
    settle->setEndValue(QPoint(0, card->restY));
    settle->start(QAbstractAnimation::DeleteWhenStopped);
    return true;
}
