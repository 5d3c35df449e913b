// "service-history.json": per health service a day-by-day count of probe
// results with latency sums, and its outages ("drops"). Records are added
// only for recorded probe runs; the pages only read. GUI thread only.
#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

struct ServiceDay
{
    QString day; // local date "yyyy-MM-dd"
    int ok = 0;
    int total = 0;
    qint64 msSum = 0; // successful results only
    int msCount = 0;
};

struct ServiceDrop
{
    qint64 start = 0; // seconds since the epoch
    qint64 end = 0;   // 0 while the drop is ongoing
};

struct ServiceHistory
{
    QList<ServiceDay> days;   // at most 14, in the order first used
    QList<ServiceDrop> drops; // at most 100, oldest first
};

// The local data folder followed by "/service-history.json".
QString svcHistoryPath();

class ServiceHistoryStore
{
public:
    static constexpr int kMaxDays = 14;
    static constexpr int kMaxDrops = 100;

    explicit ServiceHistoryStore(const QString& path = svcHistoryPath());

    // Reads the file into the model once per run; a missing or damaged file
    // gives an empty history (and is replaced by the next save).
    void load();
    bool loaded() const { return loaded_; }
    // Writes the whole model atomically; false when the file could not be
    // replaced (the old one stays, the model is kept).
    bool save() const;

    // Counts one probe result of `host` (`prevMs` its previous result, -2
    // before the first of this run) on the local date of `now`, and opens or
    // closes a drop. Loads first; the caller saves afterwards.
    void record(const QString& host, int prevMs, int ms, const QDateTime& now);

    const QMap<QString, ServiceHistory>& histories() const { return svcHistory; }
    // The entry of `host`, created empty when there is none (the next save writes it).
    ServiceHistory& entry(const QString& host) { return svcHistory[host]; }
    QString path() const { return path_; }

private:
    QString path_;
    bool loaded_ = false;
    QMap<QString, ServiceHistory> svcHistory;
};
