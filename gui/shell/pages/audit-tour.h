// The audit tour: walks every page by itself, one every 800 ms, so that the
// audit the page switch arms 500 ms later covers each page in this run's
// language and theme; after the last page it writes "TOUR DONE" to the audit
// file and deletes itself. Runs once, when ORVO_CLIP_AUDIT is defined and the
// program was started with --audit-tour.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

class AuditTour : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 800;

    // `showPage` shows page n (the main window's showPage without pushing,
    // which arms that page's audit). The tour lives under `owner` and starts
    // at once; the first page follows one tick later.
    AuditTour(QObject* owner, int pageCount, std::function<void(int)> showPage, const QString& auditPath,
              int tickMs = kTickMs);

    int nextPage() const { return next; }

signals:
    // After "TOUR DONE" was written (or could not be); the tour then goes.
    void finished();

private:
    void tick();

    QTimer* timer;
    int pageCount;
    int next = 0;
    std::function<void(int)> showPage;
    QString auditPath;
};
