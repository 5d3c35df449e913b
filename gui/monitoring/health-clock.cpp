#include "gui/monitoring/health-clock.h"

#include <QTimeZone>

namespace {

std::function<QDateTime()>& source()
{
    static std::function<QDateTime()> s;
    return s;
}

} // namespace

QDateTime HealthClock::now()
{
    return source() ? source()() : QDateTime::currentDateTime();
}

void HealthClock::setSource(std::function<QDateTime()> s)
{
    source() = std::move(s);
}

QDateTime HealthClock::startOfDay(const QDate& day, const QDateTime& reference)
{
    switch (reference.timeSpec()) {
    case Qt::TimeZone:
        return day.startOfDay(reference.timeZone());
    case Qt::OffsetFromUTC:
        return day.startOfDay(Qt::OffsetFromUTC, reference.offsetFromUtc());
    default:
        return day.startOfDay(reference.timeSpec());
    }
}

QDateTime HealthClock::inZoneOf(qint64 secs, const QDateTime& reference)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    switch (reference.timeSpec()) {
    case Qt::TimeZone:
        return utc.toTimeZone(reference.timeZone());
    case Qt::OffsetFromUTC:
        return utc.toOffsetFromUtc(reference.offsetFromUtc());
    case Qt::UTC:
        return utc;
    default:
        return utc.toLocalTime();
    }
}
