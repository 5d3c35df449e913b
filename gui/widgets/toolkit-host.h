// What the row, field, scroll-area, toast and sheet builders need of the window
// they build for. The toolkit never sees the main window itself: the window
// fills this in once, and the builders call back through it. Any entry may be
// empty (then that step is skipped), which is how tests build alone.
#pragma once

#include <functional>

class CircleButton;
class QFrame;
class QLineEdit;
class QObject;
class QScrollArea;
class QWidget;

struct ToolkitHost
{
    // Parent of toasts and sheets; also the event filter that rows, fields
    // and viewports get installed (it runs their hover, click and focus looks).
    QWidget* window = nullptr;
    // A row whose release runs the action (the window's row list).
    std::function<void(QFrame* row, std::function<void()> action)> addRowAction;
    // Run on every resize of the row.
    std::function<void(QFrame* row, std::function<void()> relayout)> addRowRelayout;
    // The frame shows the edit's focus through its "focused" property.
    std::function<void(QLineEdit* edit, QFrame* frame)> addFocusFrame;
    // Drag, fling and wheel scrolling of the area's viewport.
    std::function<void(QScrollArea* area)> enableSmoothScroll;
    // Every back arrow.
    std::function<void()> goBack;
    // Takes the window's event filter off `root` and everything below it.
    std::function<void(QObject* root)> detachFilter;
    // The home page's connect circle, null until it exists.
    std::function<CircleButton*()> connectCircle;
};
