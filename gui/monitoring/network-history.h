// "network-history.json": per network the computer was on, one sample per
// recorded service-probe run. GUI thread only.
#pragma once

#include <QList>
#include <QMap>
#include <QString>

struct NetworkSample
{
    qint64 t = 0; // seconds since the epoch
    int avg = -1; // mean ms of the run's successes, -1 when none succeeded
    int ok = 0;
    int total = 0;
};

struct NetworkRecord
{
    QString label; // display label in the interface language of the latest sample
    bool wifi = false;
    qint64 lastSeen = 0;
    QList<NetworkSample> samples; // at most 240, oldest first

    // Mean of the sample averages that are 0 or more (truncating), -1 for none.
    int netAverage() const;
};

// The local data folder followed by "/network-history.json".
QString netHistoryPath();

class NetworkHistoryStore
{
public:
    static constexpr int kMaxSamples = 240;

    explicit NetworkHistoryStore(const QString& path = netHistoryPath());

    void load();
    bool loaded() const { return loaded_; }
    bool save() const;

    // Adds a run's sample to network `id` (not empty) and saves.
    void record(const QString& id, const QString& label, bool wifi, qint64 nowSecs, int ok, int total,
                int avg);

    const QMap<QString, NetworkRecord>& networks() const { return netHistory; }
    QString path() const { return path_; }

private:
    QString path_;
    bool loaded_ = false;
    QMap<QString, NetworkRecord> netHistory;
};
