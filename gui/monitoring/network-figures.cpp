/*
 * Turns the recorded network history into the texts, colours and chart values of the comparison
 * rows. networkFigures first works out the current network's average, then walks the ids in
 * display order and builds one row for each, so the deltas all measure against that same average.
 * An average of -1 stands for "no successful probe" throughout and is shown as text, never used in
 * the arithmetic.
 */
#include "gui/monitoring/network-figures.h"

#include "gui/base/text-translation.h"
#include "gui/monitoring/health-clock.h"
#include "gui/monitoring/health-colours.h"

#include <algorithm>

namespace {

using namespace HealthColours;

// The keys come out of the map sorted and the sort is stable, so networks with the same lastSeen
// stay in id order. If currentId is not in the history, the first test never decides and only
// recency counts.
QStringList networkOrder(const QMap<QString, NetworkRecord>& history, const QString& currentId)
{
    QStringList ids = history.keys();
    std::stable_sort(ids.begin(), ids.end(), [&](const QString& a, const QString& b) {
        if ((a == currentId) != (b == currentId)) return a == currentId;
        return history.value(a).lastSeen > history.value(b).lastSeen;
    });
    return ids;
}

// Adds up the probes of all samples before dividing, so a larger run weighs more than a small one.
// The division truncates: 7 of 8 gives 87%. With no probes at all it gives 100%.
QString uptimeText(const NetworkRecord& r)
{
    qint64 ok = 0, total = 0;
    for (const NetworkSample& s : r.samples) {
        ok += s.ok;
        total += s.total;
    }
    const qint64 up = total < 1 ? 100 : ok * 100 / total;
    return QStringLiteral("%1% · %2").arg(QString::number(up), QString::number(r.samples.size()));
}

void deltaTexts(int avg, int curAvg, NetworkRowFigures& row)
{
    if (row.current) {
        row.delta = t("current", "текущая");
        row.deltaColour = QLatin1String(kCurrent);
        return;
    }
    if (avg < 0 || curAvg < 0) {
        row.delta = QStringLiteral("—");
        row.deltaColour = QLatin1String(kMuted);
        return;
    }
    const int diff = avg - curAvg;
    // The tolerance is a quarter of the current average, but at least 20 ms so that small
    // differences on fast networks don't count. With curAvg 100 the band is 25: an average of 120
    // shows "≈", 130 shows "+30 ms" in kPoor, 151 passes twice the band and turns kBad, and 70
    // shows "-30 ms" in kGood.
    const int band = qMax(20, curAvg / 4);
    if (diff > band) {
        row.delta = QStringLiteral("+%1 ms").arg(diff);
        row.deltaColour = QLatin1String(diff > 2 * band ? kBad : kPoor);
    } else if (diff < -band) {
        row.delta = QStringLiteral("-%1 ms").arg(-diff);
        row.deltaColour = QLatin1String(kGood);
    } else {
        row.delta = QStringLiteral("≈");
        row.deltaColour = QLatin1String(kMuted);
    }
}

NetworkRowFigures networkRow(const QString& id, const NetworkRecord& r, const QString& currentId, int curAvg,
                             const QDateTime& now)
{
    NetworkRowFigures row;
    row.id = id;
    row.label = r.label;
    for (const NetworkSample& s : r.samples)
        row.samples.append(s.avg);
    row.avg = r.netAverage();
    row.msText = row.avg < 0 ? t("offline", "офлайн") : QStringLiteral("%1 ms").arg(row.avg);
    row.msColour = row.avg < 0 ? QLatin1String(kBad) : latencyColour(row.avg);
    row.uptimeText = uptimeText(r);
    row.current = id == currentId;
    // Has to follow the assignment of row.current, which deltaTexts reads to choose its first
    // branch.
    deltaTexts(row.avg, curAvg, row);
    const QString lastUsed = HealthClock::inZoneOf(r.lastSeen, now).toString(QStringLiteral("dd.MM hh:mm"));
    row.tooltip = t("Last used %1 · %2 probes", "Последний раз %1 · замеров: %2")
                      .arg(lastUsed, QString::number(r.samples.size()));
    return row;
}

} // namespace

NetworkFigures networkFigures(const QMap<QString, NetworkRecord>& history, const QString& currentNetId,
                              const QString& currentNetLabel, const QDateTime& now)
{
    NetworkFigures figures;
    const auto current = history.constFind(currentNetId);
    // A current network without a record gives -1, which turns the delta of every row into a dash.
    const int curAvg = current == history.constEnd() ? -1 : current->netAverage();
    for (const QString& id : networkOrder(history, currentNetId))
        figures.rows.append(networkRow(id, history.value(id), currentNetId, curAvg, now));
    const QString name = currentNetLabel.isEmpty() ? t("detecting…", "определяем…") : currentNetLabel;
    if (history.size() == 1)
        figures.summary = t("1 network · current: %1", "Сетей: 1 · текущая: %1").arg(name);
    else
        figures.summary = t("%1 networks · current: %2", "Сетей: %1 · текущая: %2")
                              .arg(QString::number(history.size()), name);
    return figures;
}

QString noNetworksText()
{
    return t("No networks recorded yet. Open Service health while connected — ORVO remembers each network's "
             "quality.",
             "Сетей пока нет. Открой «Мониторинг сервисов» с подключённым туннелем — ORVO запомнит качество "
             "каждой сети.");
}
