#include "gui/monitoring/service-history.h"

#include "gui/monitoring/history-file.h"

#include <QJsonArray>
#include <QStandardPaths>

namespace {

ServiceDay dayFrom(const QJsonObject& o)
{
    return {o.value(QLatin1String("day")).toString(), o.value(QLatin1String("ok")).toInt(0),
            o.value(QLatin1String("total")).toInt(0), HistoryFile::toInt64(o.value(QLatin1String("msSum"))),
            o.value(QLatin1String("msCount")).toInt(0)};
}

ServiceDrop dropFrom(const QJsonObject& o)
{
    return {HistoryFile::toInt64(o.value(QLatin1String("start"))),
            HistoryFile::toInt64(o.value(QLatin1String("end")))};
}

ServiceHistory historyFrom(const QJsonObject& o)
{
    ServiceHistory h;
    for (const QJsonValue& v : o.value(QLatin1String("days")).toArray())
        h.days.append(dayFrom(v.toObject()));
    for (const QJsonValue& v : o.value(QLatin1String("drops")).toArray())
        h.drops.append(dropFrom(v.toObject()));
    HistoryFile::keepLast(h.days, ServiceHistoryStore::kMaxDays);
    HistoryFile::keepLast(h.drops, ServiceHistoryStore::kMaxDrops);
    return h;
}

QJsonObject toJson(const ServiceHistory& h)
{
    QJsonArray days, drops;
    for (const ServiceDay& d : h.days)
        days.append(QJsonObject{{"day", d.day},
                                {"ok", d.ok},
                                {"total", d.total},
                                {"msSum", double(d.msSum)},
                                {"msCount", d.msCount}});
    for (const ServiceDrop& d : h.drops)
        drops.append(QJsonObject{{"start", double(d.start)}, {"end", double(d.end)}});
    return {{"days", days}, {"drops", drops}};
}

void updateDrops(QList<ServiceDrop>& drops, int prevMs, int ms, qint64 now)
{
    if (prevMs < 0 && ms >= 0) {
        // Answering again closes the latest open drop only.
        for (auto it = drops.rbegin(); it != drops.rend(); ++it) {
            if (it->end == 0) {
                it->end = now;
                break;
            }
        }
    } else if (prevMs >= 0 && ms < 0) {
        drops.append({now, 0});
    }
}

} // namespace

QString svcHistoryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/service-history.json");
}

ServiceHistoryStore::ServiceHistoryStore(const QString& path) : path_(path) {}

void ServiceHistoryStore::load()
{
    if (loaded_) return;
    loaded_ = true;
    const QJsonObject services = HistoryFile::read(path_, QStringLiteral("services"));
    for (auto it = services.begin(); it != services.end(); ++it)
        svcHistory.insert(it.key(), historyFrom(it.value().toObject()));
}

bool ServiceHistoryStore::save() const
{
    QJsonObject services;
    for (auto it = svcHistory.begin(); it != svcHistory.end(); ++it)
        services.insert(it.key(), toJson(it.value()));
    return HistoryFile::write(path_, QStringLiteral("services"), services);
}

void ServiceHistoryStore::record(const QString& host, int prevMs, int ms, const QDateTime& now)
{
    load();
    ServiceHistory& h = svcHistory[host];
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    auto day =
        std::find_if(h.days.begin(), h.days.end(), [&](const ServiceDay& d) { return d.day == today; });
    if (day == h.days.end()) {
        h.days.append({today, 0, 0, 0, 0});
        day = h.days.end() - 1;
    }
    day->total += 1;
    if (ms >= 0) {
        day->ok += 1;
        day->msSum += ms;
        day->msCount += 1;
    }
    updateDrops(h.drops, prevMs, ms, now.toSecsSinceEpoch());
    HistoryFile::keepLast(h.days, kMaxDays);
    HistoryFile::keepLast(h.drops, kMaxDrops);
}
