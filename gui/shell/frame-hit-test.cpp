/*
 * Sorts a point into a frame area, testing the bottom band before the caption, and maps sizing
 * areas to the edges they move.
 */
#include "gui/shell/frame-hit-test.h"

#include <QRect>

FrameArea frameHitTest(QPoint pos, QSize window, QSize caption)
{
    const int x = pos.x();
    const int y = pos.y();
    if (y >= window.height() - kFrameBand) {
        // In a 400 by 600 window the band starts at y 594; x 0 to 5 is the left corner and 394 to
        // 399 the right.
        if (x < kFrameBand) return FrameArea::BottomLeft;
        if (x >= window.width() - kFrameBand) return FrameArea::BottomRight;
        return FrameArea::Bottom;
    }
    if (!caption.isEmpty() && y < caption.height()) {
        // For a 400 px caption the buttons span x 230 to 399.
        const QRect buttons(caption.width() - kCaptionButtonsWidth, 0, kCaptionButtonsWidth,
                            caption.height());
        return buttons.contains(pos) ? FrameArea::Client : FrameArea::Caption;
    }
    return FrameArea::Client;
}

Qt::Edges resizeEdges(FrameArea area)
{
    switch (area) {
    case FrameArea::Bottom:
        return Qt::BottomEdge;
    case FrameArea::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case FrameArea::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case FrameArea::Client:
    case FrameArea::Caption:
        break;
    }
    return {};
}
