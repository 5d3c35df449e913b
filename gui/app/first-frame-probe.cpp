#include "gui/app/first-frame-probe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

void FirstFrameProbe::attachIfAsked(QWidget* window, std::function<void()> openPage)
{
    if (!qEnvironmentVariableIsSet("ORVO_FIRST_FRAME_REPORT")) return;
    auto* probe = new FirstFrameProbe(window);
    if (qEnvironmentVariableIsSet("ORVO_FIRST_FRAME_OPEN")) probe->openPage = std::move(openPage);
    probe->exitAfter = qgetenv("ORVO_FIRST_FRAME_REPORT") == "exit";
    window->installEventFilter(probe);
}

long FirstFrameProbe::residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool FirstFrameProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !reported) {
        reported = true;
        // Reported once the paint has been handed to the screen.
        QTimer::singleShot(0, this, [this] {
            std::printf("first-frame rss-kib=%ld\n", residentKiB());
            std::fflush(stdout);
            if (openPage) openAndReport();
            if (exitAfter) QCoreApplication::exit(0);
        });
    }
    return QObject::eventFilter(watched, event);
}

void FirstFrameProbe::openAndReport()
{
    auto* window = qobject_cast<QWidget*>(parent());
    QElapsedTimer clock;
    clock.start();
    openPage();
    // A grab lays out and paints the whole window at once.
    if (window) window->grab();
    std::printf("page-open ms=%.1f\n", clock.nsecsElapsed() / 1e6);
    std::fflush(stdout);
}
