// The uptime history page's figures over the seven local calendar days that
// end today, as pure functions: per service seven day tiles, the seven-day
// uptime and drop count, the timeline of the latest drops and the summary.
#pragma once

#include "gui/monitoring/health-service.h"
#include "gui/monitoring/service-history.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// One day of a health chart: the day of the month "dd" and a value, -1 for no data.
struct HealthDay
{
    QString label;
    int value = -1;
};

struct UptimeRowFigures
{
    QString name;
    QList<HealthDay> days; // oldest first, today last; the value is the day's uptime percent
    int up = -1;           // seven-day uptime, -1 when nothing was probed in the window
    QString upText;        // "%1%" or "—"
    QString upColour;
    int drops = 0; // drops that began in the window
    QString dropsColour;
    QString dropsTooltip;
};

struct DropLine
{
    qint64 start = 0;
    QString text; // "<service> · dd.MM hh:mm · <duration or ongoing>"
    bool ongoing = false;
    QString colour;
};

struct UptimeFigures
{
    QList<UptimeRowFigures> rows;
    QList<DropLine> drops; // newest first, at most 8
    QString summary;
};

inline constexpr int kListedDrops = 8;

// The seven-day window that ends on the local date of `now`.
struct HealthWindow
{
    QList<QDate> days;   // today − 6 … today
    QString fromDay;     // "yyyy-MM-dd" of the first
    qint64 fromSecs = 0; // its local midnight, seconds since the epoch
};
HealthWindow healthWindow(const QDateTime& now);

UptimeFigures uptimeFigures(const QList<HealthService>& services,
                            const QMap<QString, ServiceHistory>& history, const QDateTime& now);

// "%1 s" below two minutes, else "%1 m %2 s"; hours are not split out.
QString dropDurationText(qint64 seconds);
// "No drops recorded — clean air.", the timeline without entries.
QString noDropsText();
