// Touch-like scrolling for the window's scroll areas: drag with the mouse, a
// damped pull past the ends that springs back, a fling when let go fast, smooth
// wheel steps, and a short bounce of unmarked areas at their ends. The window's
// event filter calls the four steps; this object keeps their state. Works on
// the hidden vertical bar's value and range.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QMouseEvent;
class QPropertyAnimation;
class QScrollArea;
class QScrollBar;
class QVariantAnimation;
class QWheelEvent;
class QWidget;

class ScrollGestures : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDragThreshold = 6;    // px of travel before a press drags
    static constexpr int kFlingThreshold = 120; // px/s
    static constexpr int kBounceBackMs = 300;
    static constexpr int kFlingMs = 1200;
    static constexpr int kWheelMs = 240;
    static constexpr int kWheelStep = 50; // px per 120 units of wheel angle
    static constexpr int kEdgeBounceMs = 460;
    static constexpr int kEdgeAmplitude = 56;

    explicit ScrollGestures(QObject* parent = nullptr);

    // Run when a press turns into a drag (the window clears its row highlights).
    std::function<void()> onDragStart;
    // Monotonic milliseconds for the velocity; a test may replace it.
    std::function<qint64()> clock;

    // Value and range for a drag target past an end: pulled at 45 %, beyond
    // 12 % of the viewport height at 15 %.
    struct Pull
    {
        int value;
        int min;
        int max;
    };
    static Pull rubberBand(int target, int min, int max, int viewportHeight);
    // The end of a fling of `velocity` px/s (positive downwards) from `value`.
    static int flingEnd(int value, int velocity, int min, int max);
    // The widening of the range when released at an edge at `velocity`.
    static int releaseOvershoot(int velocity, int viewportHeight);
    // Where a wheel step of `angleDeltaY` from `base` ends.
    static int wheelEnd(int base, int angleDeltaY, int min, int max);
    // The edge bounce's offset, 0 to 1 and back, at progress `t`.
    static double edgeBounceCurve(double t);

    // The four steps of the event filter; each returns whether it consumed.
    // Release of any watched object while a press is active.
    bool release();
    // Press or move on a widget inside a marked scroll area.
    bool pressOrMove(QWidget* widget, QMouseEvent* event);
    // Wheel on a marked viewport.
    bool smoothWheel(QWidget* viewport, QWheelEvent* event);
    // Wheel on an object whose parent is an unmarked scroll area with content.
    bool edgeBounce(QObject* watched, QWheelEvent* event);

    bool pressActive() const { return scrollPressActive; }
    bool dragging() const { return scrollDragging; }
    // A press on a bottom sheet ends the scroll gesture.
    void cancelPress() { scrollPressActive = false; }

    // The marked scroll area above `widget` (the widget itself included), if any.
    static QScrollArea* markedAreaOf(QWidget* widget);

private:
    void press(QScrollArea* area, QMouseEvent* event);
    bool move(QScrollArea* area, QMouseEvent* event);
    void bounceBackTo(QScrollBar* bar, int target);
    void fling(QScrollBar* bar, int velocity);
    void applyDragScroll(QScrollArea* area);
    void restoreScrollRange();
    void edgeBounceStep(double t);
    void edgeBounceDone();
    qint64 now() const { return clock(); }

    QElapsedTimer monotonic;

    QPointer<QScrollArea> scrollArea;
    QPoint scrollPressPos;
    int scrollPressValue = 0;
    bool scrollPressActive = false;
    bool scrollDragging = false;
    bool scrollable = false;
    int scrollLastY = 0;
    qint64 scrollLastTime = 0;
    int scrollVelocity = 0;
    int scrollMin = 0;
    int scrollMax = 0;
    int pendingValue = 0;
    int pendingMin = 0;
    int pendingMax = 0;
    bool applyPending = false;
    QPropertyAnimation* bounceBack = nullptr;
    QVariantAnimation* edgeBounceAnimation = nullptr;
    QPointer<QWidget> edgeTarget;
    double edgeBaseY = 0;
    double edgeAmplitude = 0;
};
