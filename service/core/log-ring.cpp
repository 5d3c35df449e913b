/*
 * Stamps each text with the local time as the ring's mode asks, appends it to a list trimmed from
 * the front, and hands the list out as one string.
 */
#include "service/core/log-ring.h"

#include <QDateTime>

// A capacity of 0 or less becomes 1, so append has a line to keep.
LogRing::LogRing(int capacity, Stamp stamp, CopySink copy)
    : limit(qMax(capacity, 1)), stamp(stamp), copy(std::move(copy))
{
}

namespace {

QString stamped(LogRing::Stamp stamp, const QString& text)
{
    const QDateTime now = QDateTime::currentDateTime();
    switch (stamp) {
    case LogRing::Stamp::None:
        break;
    case LogRing::Stamp::DateTime:
        return now.toString(Qt::ISODate) + QLatin1Char(' ') + text;
    case LogRing::Stamp::DateTimeMs:
        return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char(' ') + text;
    }
    return text;
}

} // namespace

void LogRing::append(const QString& text)
{
    const QString line = stamped(stamp, text);
    std::lock_guard<std::mutex> lock(mutex);
    lines.append(line);
    while (lines.size() > limit)
        lines.removeFirst();
    // Runs before the lock is released, so a slow sink holds up append, joined and clear on other
    // threads.
    if (copy) copy(text);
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
