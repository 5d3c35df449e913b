// Work a window's first frame does not show, held until that frame is out:
// the queue runs in the turn after the window's first paint, in the order it
// was added. Work added after that runs at once; work whose owner is gone by
// then is dropped. A window that is not going to be painted (started into
// the tray, a test that never shows it) runs the queue with runNow.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

class QWidget;

class FirstFrameQueue : public QObject
{
    Q_OBJECT
public:
    explicit FirstFrameQueue(QWidget* window);

    void add(QObject* owner, std::function<void()> work);
    // Runs what waits now; later work runs at once from here on.
    void runNow();
    // The first frame is out (or runNow has run).
    bool passed() const { return done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
    bool done = false;
};
