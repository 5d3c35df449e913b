/*
 * Keeps the network history in memory as a map from network id to record and mirrors it to a JSON
 * file. record() is the way in for new samples: it loads the file if that has not happened yet,
 * changes one entry and writes the whole map back.
 */
#include "gui/monitoring/network-history.h"

#include "gui/monitoring/history-file.h"

#include <QJsonArray>
#include <QStandardPaths>

namespace {

// A missing or non-numeric "avg" becomes -1 rather than 0, because netAverage would count 0 as a
// real measurement.
NetworkSample sampleFrom(const QJsonObject& o)
{
    return {HistoryFile::toInt64(o.value(QLatin1String("t"))), o.value(QLatin1String("avg")).toInt(-1),
            o.value(QLatin1String("ok")).toInt(0), o.value(QLatin1String("total")).toInt(0)};
}

NetworkRecord recordFrom(const QJsonObject& o)
{
    NetworkRecord r;
    r.label = o.value(QLatin1String("label")).toString();
    r.wifi = o.value(QLatin1String("wifi")).toBool(false);
    r.lastSeen = HistoryFile::toInt64(o.value(QLatin1String("lastSeen")));
    for (const QJsonValue& v : o.value(QLatin1String("samples")).toArray())
        r.samples.append(sampleFrom(v.toObject()));
    // Applies the limit on reading too, so a longer list in the file does not get past
    // kMaxSamples.
    HistoryFile::keepLast(r.samples, NetworkHistoryStore::kMaxSamples);
    return r;
}

QJsonObject toJson(const NetworkRecord& r)
{
    QJsonArray samples;
    for (const NetworkSample& s : r.samples)
        samples.append(QJsonObject{{"t", double(s.t)}, {"avg", s.avg}, {"ok", s.ok}, {"total", s.total}});
    return {{"label", r.label}, {"wifi", r.wifi}, {"lastSeen", double(r.lastSeen)}, {"samples", samples}};
}

} // namespace

// Failed runs are left out of both sum and count: samples of 30, -1 and 41 give 71 / 2 = 35.
int NetworkRecord::netAverage() const
{
    qint64 sum = 0;
    int count = 0;
    for (const NetworkSample& s : samples) {
        if (s.avg < 0) continue;
        sum += s.avg;
        ++count;
    }
    return count ? int(sum / count) : -1;
}

QString netHistoryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/network-history.json");
}

NetworkHistoryStore::NetworkHistoryStore(const QString& path) : path_(path) {}

void NetworkHistoryStore::load()
{
    if (loaded_) return;
    // Only the first call reads the file; a later read would put its entries over those in memory.
    loaded_ = true;
    const QJsonObject networks = HistoryFile::read(path_, QStringLiteral("networks"));
    for (auto it = networks.begin(); it != networks.end(); ++it)
        netHistory.insert(it.key(), recordFrom(it.value().toObject()));
}

bool NetworkHistoryStore::save() const
{
    QJsonObject networks;
    for (auto it = netHistory.begin(); it != netHistory.end(); ++it)
        networks.insert(it.key(), toJson(it.value()));
    return HistoryFile::write(path_, QStringLiteral("networks"), networks);
}

void NetworkHistoryStore::record(const QString& id, const QString& label, bool wifi, qint64 nowSecs, int ok,
                                 int total, int avg)
{
    // Must come before the change: save() writes the whole map, so without the stored networks it
    // would leave just this one in the file.
    load();
    // Creates an empty record when the id is new.
    NetworkRecord& r = netHistory[id];
    r.label = label;
    r.wifi = wifi;
    r.lastSeen = nowSecs;
    r.samples.append({nowSecs, avg, ok, total});
    HistoryFile::keepLast(r.samples, kMaxSamples);
    save();
}
