#include "gui/widgets/visible-timer.h"

#include <QEvent>
#include <QWidget>

VisibleTimer::VisibleTimer(int intervalMs, QWidget* widget) : QTimer(widget), owner(widget)
{
    setInterval(intervalMs);
    ownerShown = owner->isVisible();
    owner->installEventFilter(this);
}

void VisibleTimer::setWanted(bool on)
{
    wanted = on;
    apply();
}

bool VisibleTimer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == owner && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        ownerShown = event->type() == QEvent::Show;
        apply();
    }
    return false;
}

void VisibleTimer::apply()
{
    if (wanted && ownerShown) {
        if (!isActive()) start();
    } else {
        stop();
    }
}
