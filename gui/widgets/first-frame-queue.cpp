#include "gui/widgets/first-frame-queue.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

FirstFrameQueue::FirstFrameQueue(QWidget* window) : QObject(window)
{
    window->installEventFilter(this);
}

void FirstFrameQueue::add(QObject* owner, std::function<void()> work)
{
    if (done) {
        if (owner) work();
        return;
    }
    waiting.append({QPointer<QObject>(owner), std::move(work)});
}

void FirstFrameQueue::runNow()
{
    done = true;
    // Work may add more; that runs at once, inside its caller.
    const auto batch = std::exchange(waiting, {});
    for (const auto& [owner, work] : batch) {
        if (owner) work();
    }
}

// The window's paint event comes first in a frame; the next turn of the loop
// is after the frame has been handed to the screen.
bool FirstFrameQueue::eventFilter(QObject* watched, QEvent* event)
{
    // Removed at the first paint, so it sees no other.
    if (event->type() == QEvent::Paint && watched == parent()) {
        watched->removeEventFilter(this);
        if (!done) QTimer::singleShot(0, this, &FirstFrameQueue::runNow);
    }
    return QObject::eventFilter(watched, event);
}
