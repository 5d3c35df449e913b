#include "tests/support/memory-peak.h"

#include <QFile>

namespace OrvoTest {

namespace {

qint64 statusField(const char* name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

qint64 residentKib()
{
    return statusField("VmRSS");
}

qint64 peakResidentKib()
{
    return statusField("VmHWM");
}

bool resetPeakResident()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

LoopWatch::LoopWatch(int intervalMs)
{
    since_.start();
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        longest_ = std::max(longest_, since_.restart());
        ++ticks_;
    });
    timer_.start();
}

} // namespace OrvoTest
