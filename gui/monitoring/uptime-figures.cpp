/*
 * Turns the stored day counts and drops into display-ready rows, a timeline and a summary.
 * uptimeFigures fixes one window from `now`, has uptimeRow work out each service, and adds up the
 * raw counts that come back for the summary. dropLines then walks the same services with the same
 * window, so the timeline and the row counts pick drops by one rule. No state is kept between
 * calls.
 */
#include "gui/monitoring/uptime-figures.h"

#include "gui/base/text-translation.h"
#include "gui/monitoring/health-clock.h"
#include "gui/monitoring/health-colours.h"

#include <algorithm>

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

QList<HealthDay> dayTiles(const ServiceHistory& h, const HealthWindow& w)
{
    QList<HealthDay> tiles;
    for (const QDate& d : w.days) {
        const QString key = d.toString(kDayFormat);
        HealthDay tile{d.toString(QStringLiteral("dd")), -1};
        for (const ServiceDay& day : h.days) {
            // A day with no entry, or with a total of 0, keeps -1, so "no data" stays distinct
            // from 0 percent.
            if (day.day == key && day.total > 0) {
                // Rounds down: 287 of 288 gives 99, so 100 means that every counted probe
                // succeeded.
                tile.value = int(qint64(day.ok) * 100 / day.total);
                break;
            }
        }
        tiles.append(tile);
    }
    return tiles;
}

// Adds to `ok7` and `total7` rather than setting them, so the caller must pass both in as zero.
UptimeRowFigures uptimeRow(const HealthService& s, const ServiceHistory& h, const HealthWindow& w,
                           qint64* ok7, qint64* total7)
{
    UptimeRowFigures row;
    row.name = s.label;
    row.days = dayTiles(h, w);
    for (const ServiceDay& d : h.days) {
        // Comparing text gives date order here because the format is zero-padded with the year
        // first.
        if (d.day < w.fromDay) continue;
        *ok7 += d.ok;
        *total7 += d.total;
    }
    row.drops = int(std::count_if(h.drops.begin(), h.drops.end(),
                                  [&](const ServiceDrop& d) { return d.start >= w.fromSecs; }));
    row.up = *total7 < 1 ? -1 : int(*ok7 * 100 / *total7);
    row.upText = row.up < 0 ? QStringLiteral("—") : QStringLiteral("%1%").arg(row.up);
    row.upColour = uptimeColourText(row.up);
    row.dropsColour = QLatin1String(row.drops == 0 ? HealthColours::kMuted : HealthColours::kPoor);
    row.dropsTooltip = t("%1 drops in 7 days", "Дропов за 7 дней: %1").arg(row.drops);
    return row;
}

QList<DropLine> dropLines(const QList<HealthService>& services, const QMap<QString, ServiceHistory>& history,
                          const HealthWindow& w, const QDateTime& now)
{
    const QString ongoing = t("ongoing", "идёт");
    QList<DropLine> lines;
    for (const HealthService& s : services) {
        for (const ServiceDrop& d : history.value(s.host).drops) {
            // Goes by the start alone, as the count in uptimeRow does.
            if (d.start < w.fromSecs) continue;
            const QString when = HealthClock::inZoneOf(d.start, now).toString(QStringLiteral("dd.MM hh:mm"));
            const QString length = d.end < 1 ? ongoing : dropDurationText(d.end - d.start);
            DropLine line{d.start, QStringLiteral("%1 · %2 · %3").arg(s.label, when, length), false, {}};
            line.ongoing = line.text.endsWith(ongoing);
            line.colour = QLatin1String(line.ongoing ? HealthColours::kBad : "#E4E4E7");
            lines.append(line);
        }
    }
    // The lines arrive grouped by service; the stable sort keeps service order among drops that
    // began in the same second.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const DropLine& a, const DropLine& b) { return a.start > b.start; });
    return lines;
}

} // namespace

HealthWindow healthWindow(const QDateTime& now)
{
    HealthWindow w;
    const QDate today = now.date();
    // k = 0 gives six days ago and k = 6 today: on 10 March the window is 4 to 10 March.
    for (int k = 0; k < 7; ++k)
        w.days.append(today.addDays(k - 6));
    w.fromDay = w.days.first().toString(kDayFormat);
    w.fromSecs = HealthClock::startOfDay(w.days.first(), now).toSecsSinceEpoch();
    return w;
}

UptimeFigures uptimeFigures(const QList<HealthService>& services,
                            const QMap<QString, ServiceHistory>& history, const QDateTime& now)
{
    const HealthWindow w = healthWindow(now);
    UptimeFigures figures;
    qint64 okSum = 0, totalSum = 0, dropSum = 0;
    for (const HealthService& s : services) {
        qint64 ok7 = 0, total7 = 0;
        figures.rows.append(uptimeRow(s, history.value(s.host), w, &ok7, &total7));
        okSum += ok7;
        totalSum += total7;
        dropSum += figures.rows.last().drops;
    }
    // Cut only after sorting, so these are the latest of all services together; the summary still
    // counts every drop in the window.
    figures.drops = dropLines(services, history, w, now).mid(0, kListedDrops);
    // Guards the division. The percentage weighs services by probes: 90 of 100 and 10 of 10 give
    // 90, not the mean of 95.
    if (totalSum != 0)
        figures.summary = t("7 days · on air %1% · %2 drops", "7 дней · на связи %1% · дропов: %2")
                              .arg(QString::number(okSum * 100 / totalSum), QString::number(dropSum));
    else
        figures.summary =
            t("No history yet — keep Service health open while connected.",
              "Истории пока нет — держи «Мониторинг сервисов» открытым с подключённым туннелем.");
    return figures;
}

QString dropDurationText(qint64 seconds)
{
    // 119 gives "119 s", 120 gives "2 m 0 s" and 3725 gives "62 m 5 s".
    if (seconds < 120) return t("%1 s", "%1 с").arg(seconds);
    return t("%1 m %2 s", "%1 мин %2 с").arg(QString::number(seconds / 60), QString::number(seconds % 60));
}

QString noDropsText()
{
    return t("No drops recorded — clean air.", "Дропов не записано — чистый эфир.");
}
