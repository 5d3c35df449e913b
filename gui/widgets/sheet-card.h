// The card of a bottom sheet. The window's event filter drags it (the one
// owner of the drag); the card's own handlers only keep presses, moves and
// releases from reaching the dim behind it, and never run the click action.
// Over its style sheet it draws a fine outline along its rounded top.
#pragma once

#include "gui/widgets/click-frame.h"

#include <functional>

class SheetCard : public ClickFrame
{
    Q_OBJECT
public:
    explicit SheetCard(QWidget* parent = nullptr);

    // The card's top when fully open (overlay height minus card height).
    int restY = 0;
    // The lowest top the card may be dragged to (the overlay height).
    int maxY = 0;
    // Run when a drag ends more than 2 px below restY; may be empty.
    std::function<void()> onDismiss;
    // Told the card's new top on every move, whatever moved it; may be empty.
    std::function<void(int)> onTravel;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
};
