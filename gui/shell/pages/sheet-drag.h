// Dragging a bottom sheet down from anywhere on it. The window's event filter
// is the one owner of this drag: it hands over every press, move and release
// under a sheet card, and the card's own handlers never drag.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QMouseEvent;
#include "gui/widgets/sheet-card.h"

class SheetDrag : public QObject
{
    Q_OBJECT
public:
    static constexpr int kThreshold = 6; // px of downward travel before the card follows
    static constexpr int kSettleMs = 200;

    explicit SheetDrag(QObject* parent = nullptr);

    // Run when a press turns into a drag (the window clears its row highlights).
    std::function<void()> onDragStart;

    // One mouse event under `card` (the outermost card above the watched
    // widget). True when the drag consumed it; a press never is consumed, nor
    // is anything before the card follows, so rows inside a sheet still click.
    bool handle(SheetCard* card, QMouseEvent* event);

    bool dragging() const { return sheetDragging; }
    SheetCard* pressedCard() const { return sheetCard; }

private:
    bool move(QMouseEvent* event);
    bool release();

    QPointer<SheetCard> sheetCard;
    int sheetPressY = 0;
    int sheetStartY = 0;
    bool sheetDragging = false;
};
