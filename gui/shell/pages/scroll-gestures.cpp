/*
 * Turns mouse drags and wheel steps into changes of a vertical scroll bar's value and range. A
 * press saves the bar's range, moves work out a damped value that a queued call applies, and
 * release springs back, overshoots an end or flings. These steps share scrollMin and scrollMax,
 * which must hold the unwidened range until restoreScrollRange or the next press puts it back.
 * Wheel steps in marked areas animate the bar, while the edge bounce moves the content widget and
 * leaves the bar alone.
 */
#include "gui/shell/pages/scroll-gestures.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kOverscrollPercent = 12; // of the viewport height
constexpr int kPullPercent = 45;
constexpr int kBeyondPercent = 15;
constexpr int kOvershootPercent = 6; // of the release velocity

// The pull for `beyond` px past an end.
int damped(int beyond, int limit)
{
    // With a limit of 60, 100 px past the end gives 45; 200 px gives 90, of which the 30 above the
    // limit count 15 %, so 64.
    int e = beyond * kPullPercent / 100;
    if (e > limit) e = limit + (e - limit) * kBeyondPercent / 100;
    return e;
}

// The bar owns this animation as its child, so fling and wheel share one and can't run against
// each other. bounceBack is a child of ScrollGestures and isn't found here.
QPropertyAnimation* barAnimation(QScrollBar* bar)
{
    return bar->findChild<QPropertyAnimation*>();
}

QPropertyAnimation* ensureBarAnimation(QScrollBar* bar, int duration)
{
    // The duration is used only on creation, which is why fling sets its own again.
    if (QPropertyAnimation* existing = barAnimation(bar)) return existing;
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setDuration(duration);
    return animation;
}

} // namespace

ScrollGestures::ScrollGestures(QObject* parent) : QObject(parent)
{
    monotonic.start();
    clock = [this] { return monotonic.elapsed(); };
}

ScrollGestures::Pull ScrollGestures::rubberBand(int target, int min, int max, int viewportHeight)
{
    // The range end moves along with the value because a scroll bar clamps its value to its range.
    // With max 1000 and a 500 px viewport, target 1100 gives value and max 1045.
    const int limit = viewportHeight * kOverscrollPercent / 100;
    if (target > max) {
        const int value = max + damped(target - max, limit);
        return {value, min, value};
    }
    if (target < min) {
        const int value = min - damped(min - target, limit);
        return {value, value, max};
    }
    return {target, min, max};
}

int ScrollGestures::flingEnd(int value, int velocity, int min, int max)
{
    // A downward pointer lowers the value, hence the minus. The fling travels two fifths of the
    // velocity: 1000 px/s from 900 ends at 500, and from 300 it stops at min 0.
    return qBound(min, value - 2 * velocity / 5, max);
}

int ScrollGestures::releaseOvershoot(int velocity, int viewportHeight)
{
    // In a 500 px viewport 600 px/s gives 36 px, while 2000 px/s would give 120 and is capped at
    // 60.
    return qMin(viewportHeight * kOverscrollPercent / 100, std::abs(velocity) * kOvershootPercent / 100);
}

int ScrollGestures::wheelEnd(int base, int angleDeltaY, int min, int max)
{
    return qBound(min, base - (angleDeltaY / 120) * kWheelStep, max);
}

double ScrollGestures::edgeBounceCurve(double t)
{
    // Rises fast to 1 at t = 0.4, then eases back to 0 at t = 1. At t = 0.7, u is 0.5 and the
    // offset is 0.5.
    if (t < 0.4) return 1.0 - std::pow(1.0 - t / 0.4, 3);
    const double u = (t - 0.4) / 0.6;
    return 1.0 - u * u * u * (6 * u * u - 15 * u + 10);
}

QScrollArea* ScrollGestures::markedAreaOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        // Only the presence of the property on the viewport counts; a stored false marks the area
        // too.
        if (area && area->viewport()->property("smoothScroll").isValid()) return area;
    }
    return nullptr;
}

bool ScrollGestures::release()
{
    scrollPressActive = false;
    // A press that never became a drag isn't consumed, so the widget below still gets its click.
    if (!scrollDragging) return false;
    scrollDragging = false;
    if (!scrollArea) return true;
    QScrollBar* bar = scrollArea->verticalScrollBar();
    const int v = scrollVelocity;
    const int value = bar->value();
    // Let go past an end: the range stays widened during the spring back, and restoreScrollRange
    // narrows it when the animation finishes.
    if (value > scrollMax || value < scrollMin) {
        bounceBackTo(bar, qBound(scrollMin, value, scrollMax));
    } else if (std::abs(v) > kFlingThreshold &&
               ((value == scrollMax && v < 0) || (value == scrollMin && v > 0))) {
        // Let go at an end while still moving outwards. The range has to widen before setValue, or
        // the overshoot would be clamped away.
        const int over = releaseOvershoot(v, scrollArea->viewport()->height());
        const bool atMax = value == scrollMax;
        bar->setRange(atMax ? scrollMin : scrollMin - over, atMax ? scrollMax + over : scrollMax);
        bar->setValue(atMax ? scrollMax + over : scrollMin - over);
        bounceBackTo(bar, atMax ? scrollMax : scrollMin);
    } else if (std::abs(v) > kFlingThreshold) {
        fling(bar, v);
    }
    return true;
}

void ScrollGestures::bounceBackTo(QScrollBar* bar, int target)
{
    if (!bounceBack) {
        bounceBack = new QPropertyAnimation(this);
        bounceBack->setPropertyName("value");
        bounceBack->setEasingCurve(QEasingCurve::OutCubic);
        connect(bounceBack, &QPropertyAnimation::finished, this, &ScrollGestures::restoreScrollRange);
    }
    // A running property animation refuses a new target, so it is stopped first.
    bounceBack->stop();
    bounceBack->setTargetObject(bar);
    bounceBack->setDuration(kBounceBackMs);
    bounceBack->setStartValue(bar->value());
    bounceBack->setEndValue(target);
    bounceBack->start();
}

void ScrollGestures::fling(QScrollBar* bar, int velocity)
{
    QPropertyAnimation* animation = ensureBarAnimation(bar, kFlingMs);
    animation->stop();
    animation->setDuration(kFlingMs);
    animation->setStartValue(bar->value());
    animation->setEndValue(flingEnd(bar->value(), velocity, scrollMin, scrollMax));
    animation->start();
}

bool ScrollGestures::pressOrMove(QWidget* widget, QMouseEvent* event)
{
    const bool isPress = event->type() == QEvent::MouseButtonPress && event->button() == Qt::LeftButton;
    const bool isMove = event->type() == QEvent::MouseMove;
    if (!isPress && !isMove) return false;
    QScrollArea* area = markedAreaOf(widget);
    if (!area) return false;
    if (isPress) {
        // The press is only recorded, never consumed, since it may still turn out to be a click.
        press(area, event);
        return false;
    }
    return scrollPressActive && area == scrollArea && move(area, event);
}

void ScrollGestures::press(QScrollArea* area, QMouseEvent* event)
{
    QScrollBar* bar = area->verticalScrollBar();
    scrollArea = area;
    scrollPressPos = event->globalPosition().toPoint();
    scrollPressValue = bar->value();
    scrollPressActive = true;
    scrollDragging = false;
    scrollLastY = scrollPressPos.y();
    scrollLastTime = now();
    scrollVelocity = 0;
    // stop() doesn't emit finished, so the range is restored here by hand. This must come before
    // scrollMin and scrollMax are read again below, or the widened range would be taken for the
    // real one.
    if (bounceBack && bounceBack->state() == QAbstractAnimation::Running) {
        bounceBack->stop();
        if (auto* bounced = qobject_cast<QScrollBar*>(bounceBack->targetObject()))
            bounced->setRange(scrollMin, scrollMax);
    }
    scrollMin = bar->minimum();
    scrollMax = bar->maximum();
    scrollable = scrollMax > 0;
}

bool ScrollGestures::move(QScrollArea* area, QMouseEvent* event)
{
    const int y = qRound(event->globalPosition().y());
    const int dy = y - scrollPressPos.y();
    // Only vertical travel counts: 6 px is still a click, 7 px starts the drag. Content that fits
    // its viewport never drags.
    if (!scrollDragging && std::abs(dy) > kDragThreshold && scrollable) {
        scrollDragging = true;
        if (onDragStart) onDragStart();
    }
    if (!scrollDragging) return false;
    // The target is counted from the value at the press, not from the bar's present value, so
    // damping isn't applied on top of earlier damping.
    const Pull pull = rubberBand(scrollPressValue - dy, scrollMin, scrollMax, area->viewport()->height());
    qint64 dt = now() - scrollLastTime;
    // Keeps the divisor above zero when two moves share a millisecond. 8 px in 16 ms gives 500
    // px/s.
    if (dt < 2) dt = 1;
    scrollVelocity = static_cast<int>((y - scrollLastY) * 1000 / dt);
    scrollLastY = y;
    scrollLastTime = now();
    pendingValue = pull.value;
    pendingMin = pull.min;
    pendingMax = pull.max;
    // Moves that arrive before the queued call runs only overwrite the pending values, so the bar
    // is updated once with the latest. The QPointer turns null if the area is deleted meanwhile.
    if (!applyPending) {
        applyPending = true;
        QTimer::singleShot(0, this,
                           [this, guarded = QPointer<QScrollArea>(area)] { applyDragScroll(guarded); });
    }
    return true;
}

void ScrollGestures::applyDragScroll(QScrollArea* area)
{
    applyPending = false;
    if (!area) return;
    QScrollBar* bar = area->verticalScrollBar();
    // Range before value, because setValue clamps to the current range.
    if (bar->minimum() != pendingMin || bar->maximum() != pendingMax) bar->setRange(pendingMin, pendingMax);
    bar->setValue(pendingValue);
}

void ScrollGestures::restoreScrollRange()
{
    if (!scrollArea) return;
    QScrollBar* bar = scrollArea->verticalScrollBar();
    const int value = qBound(scrollMin, bar->value(), scrollMax);
    bar->setRange(scrollMin, scrollMax);
    bar->setValue(value);
}

bool ScrollGestures::smoothWheel(QWidget* viewport, QWheelEvent* event)
{
    auto* area = qobject_cast<QScrollArea*>(viewport->parentWidget());
    if (!area) return false;
    QScrollBar* bar = area->verticalScrollBar();
    QPropertyAnimation* animation = barAnimation(bar);
    int base = bar->value();
    // Quick steps add up: a step that comes while the last one still runs
    // starts from where that one was going.
    if (animation && animation->state() == QAbstractAnimation::Running) base = animation->endValue().toInt();
    if (animation) animation->stop();
    animation = ensureBarAnimation(bar, kWheelMs);
    // The motion starts at the visible value but ends relative to base. Two steps down from 100,
    // the second arriving at 120, run from 120 to 200.
    animation->setStartValue(bar->value());
    animation->setEndValue(wheelEnd(base, event->angleDelta().y(), bar->minimum(), bar->maximum()));
    animation->start();
    event->accept();
    return true;
}

bool ScrollGestures::edgeBounce(QObject* watched, QWheelEvent* event)
{
    auto* area = qobject_cast<QScrollArea*>(watched->parent());
    if (!area || !area->widget()) return false;
    const int dy = event->angleDelta().y();
    const QScrollBar* bar = area->verticalScrollBar();
    const int m = bar->maximum();
    const bool atTop = m >= 1 && bar->value() == 0 && dy > 0;
    const bool atBottom = m >= 1 && bar->value() == m && dy < 0;
    const bool running = edgeBounceAnimation && edgeBounceAnimation->state() == QAbstractAnimation::Running;
    // While a bounce runs, wheel steps over any area with content are swallowed without restarting
    // it.
    if (!atTop && !atBottom && !running) return false;
    if ((atTop || atBottom) && !running) {
        if (!edgeBounceAnimation) {
            edgeBounceAnimation = new QVariantAnimation(this);
            edgeBounceAnimation->setDuration(kEdgeBounceMs);
            connect(edgeBounceAnimation, &QVariantAnimation::valueChanged, this,
                    [this](const QVariant& t) { edgeBounceStep(t.toDouble()); });
            connect(edgeBounceAnimation, &QVariantAnimation::finished, this, &ScrollGestures::edgeBounceDone);
        }
        edgeTarget = area->widget();
        // Read only when no bounce is running, so a displaced position never becomes the new
        // resting place.
        edgeBaseY = edgeTarget->y();
        edgeAmplitude = dy > 0 ? kEdgeAmplitude : -kEdgeAmplitude;
        edgeBounceAnimation->setStartValue(0.0);
        edgeBounceAnimation->setEndValue(1.0);
        edgeBounceAnimation->start();
    }
    event->accept();
    return true;
}

void ScrollGestures::edgeBounceStep(double t)
{
    // The content may be deleted in the middle of a bounce.
    if (!edgeTarget) return;
    // std::lround rounds halves away from zero.
    const int y = static_cast<int>(std::lround(edgeBaseY + edgeBounceCurve(t) * edgeAmplitude));
    edgeTarget->move(edgeTarget->x(), y);
    if (QWidget* parent = edgeTarget->parentWidget()) parent->repaint();
}

void ScrollGestures::edgeBounceDone()
{
    if (edgeTarget) edgeTarget->move(edgeTarget->x(), static_cast<int>(std::lround(edgeBaseY)));
}
