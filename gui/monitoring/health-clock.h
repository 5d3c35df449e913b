// The one clock of the health monitor: every time figure (today's date, local
// midnight, drop times, sample times, the last successful probe) is taken from
// it, so tests can fix the date and the time zone. GUI thread only.
#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

class HealthClock
{
public:
    // The current time in the zone whose calendar days the histories count.
    static QDateTime now();

    // Tests: `source` answers `now` from here on; an empty function restores the system clock.
    static void setSource(std::function<QDateTime()> source);

    // Midnight that starts `day` in the zone of `reference`.
    static QDateTime startOfDay(const QDate& day, const QDateTime& reference);
    // `secs` since the epoch as a time in the zone of `reference`.
    static QDateTime inZoneOf(qint64 secs, const QDateTime& reference);
};
