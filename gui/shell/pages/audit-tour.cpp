/*
 * Each timer tick shows one page; the tick after the last one stops the timer, writes the end mark
 * and emits finished.
 */
#include "gui/shell/pages/audit-tour.h"

#include "gui/shell/pages/clip-audit.h"

#include <QTimer>

AuditTour::AuditTour(QObject* owner, int pageCount, std::function<void(int)> showPage,
                     const QString& auditPath, int tickMs)
    : QObject(owner), timer(new QTimer(this)), pageCount(pageCount), showPage(std::move(showPage)),
      auditPath(auditPath)
{
    timer->setInterval(tickMs);
    connect(timer, &QTimer::timeout, this, &AuditTour::tick);
    timer->start();
}

void AuditTour::tick()
{
    if (next < pageCount) {
        showPage(next++);
        return;
    }
    timer->stop();
    appendTourDone(auditPath);
    emit finished();
    // Deferred, since this still runs inside a signal of the child timer.
    deleteLater();
}
