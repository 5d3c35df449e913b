#include "service/core/log-ring.h"

#include <QDateTime>

LogRing::LogRing(int capacity, Stamp stamp, CopySink copy)
    : limit(qMax(capacity, 1)), stamp(stamp), copy(std::move(copy))
{
}

void LogRing::append(const QString& text)
{
    const QString line = stamp == Stamp::DateTime
                             ? QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + text
                             : text;
    std::lock_guard<std::mutex> lock(mutex);
    lines.append(line);
    while (lines.size() > limit)
        lines.removeFirst();
    if (copy) copy(line);
}

QString LogRing::joined() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return lines.join(QLatin1Char('\n'));
}

void LogRing::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    lines.clear();
}
