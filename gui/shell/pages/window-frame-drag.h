// Moving and resizing the frameless window. A left press in the caption's drag
// area or the bottom sizing band starts the window manager's own move or
// resize; where no window manager takes it (none running, offscreen), the
// window follows the mouse itself, within its size limits.
#pragma once

#include "gui/shell/frame-hit-test.h"

#include <QPoint>
#include <QRect>

class QMouseEvent;
class QWidget;

class WindowFrameDrag
{
public:
    // A mouse event as the window's native object receives it, before any
    // widget does; `caption` is the caption bar's size. True when consumed.
    bool handle(QWidget* window, QSize caption, QMouseEvent* event);

    // The geometry a manual drag from `start` by `delta` gives `window`.
    static QRect draggedGeometry(const QWidget* window, FrameArea area, const QRect& start, QPoint delta);

private:
    FrameArea area = FrameArea::Client;
    bool manual = false;
    QPoint pressGlobal;
    QRect startGeometry;
};
