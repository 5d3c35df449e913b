/*
 * Moves or resizes a window from a press on its frame. The system is asked to run the drag first;
 * if it doesn't, the manual flag makes later moves set the geometry here until release.
 */
#include "gui/shell/pages/window-frame-drag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

bool WindowFrameDrag::handle(QWidget* window, QSize caption, QMouseEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (event->button() != Qt::LeftButton) return false;
        area = frameHitTest(event->position().toPoint(), window->size(), caption);
        if (area == FrameArea::Client) return false;
        QWindow* native = window->windowHandle();
        // A missing native window or a refused start both leave started false, which selects the
        // manual path.
        const bool started =
            native && (area == FrameArea::Caption ? native->startSystemMove()
                                                  : native->startSystemResize(resizeEdges(area)));
        manual = !started;
        // Global coordinates are needed because the window shifts under the pointer. Each move is
        // measured from this press, so clamping errors don't add up.
        pressGlobal = event->globalPosition().toPoint();
        startGeometry = window->geometry();
        return true;
    }
    case QEvent::MouseMove:
        if (!manual) return false;
        window->setGeometry(
            draggedGeometry(window, area, startGeometry, event->globalPosition().toPoint() - pressGlobal));
        return true;
    case QEvent::MouseButtonRelease:
        if (!manual) return false;
        manual = false;
        return true;
    default:
        return false;
    }
}

QRect WindowFrameDrag::draggedGeometry(const QWidget* window, FrameArea area, const QRect& start,
                                       QPoint delta)
{
    if (area == FrameArea::Caption) return start.translated(delta);
    const Qt::Edges edges = resizeEdges(area);
    const QSize min = window->minimumSize();
    const QSize max = window->maximumSize();
    const int height = qBound(min.height(), start.height() + delta.y(), max.height());
    int width = start.width();
    if (edges & Qt::RightEdge) width += delta.x();
    if (edges & Qt::LeftEdge) width -= delta.x();
    width = qBound(min.width(), width, max.width());
    // QRect::right() is left + width - 1, hence the + 1. With left 100 and width 400, dragging the
    // left edge 50 px right gives width 350 and left 150, so the right edge stays put, also when
    // the width was clamped.
    const int left = edges & Qt::LeftEdge ? start.right() + 1 - width : start.left();
    return QRect(left, start.top(), width, height);
}
