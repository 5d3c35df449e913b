// Shared by the health tests: a fixed clock in a fixed time zone, so that
// "today", local midnight and the seven-day window are the same everywhere.
#pragma once

#include "gui/monitoring/health-clock.h"

#include <QDateTime>
#include <QTimeZone>

namespace HealthFixture {

// Noon of the day summer time began in Berlin: the day has 23 hours.
inline QDateTime noon()
{
    return QDateTime(QDate(2024, 3, 31), QTime(12, 0), QTimeZone("Europe/Berlin"));
}

// A local time `days` days before (negative) or after the fixture's date.
inline qint64 at(int days, int hour, int minute, int second = 0)
{
    return QDateTime(noon().date().addDays(days), QTime(hour, minute, second), QTimeZone("Europe/Berlin"))
        .toSecsSinceEpoch();
}

// Holds HealthClock at `now` until destroyed; tests move it on.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime& start = noon()) : now(start)
    {
        HealthClock::setSource([this] { return now; });
    }
    ~FixedClock() { HealthClock::setSource({}); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
    QDateTime now;
};

} // namespace HealthFixture
