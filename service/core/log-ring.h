// The last lines of a backend's log, kept in memory for the control pipe's
// `logs` and emptied by `cleanlogs`. Any thread may append; one mutex guards
// the lines and also covers the copy sink, so texts reach it in ring order.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

class LogRing
{
public:
    enum class Stamp
    {
        None,       // the bare text
        DateTime,   // "<local ISO date-time> <text>"
        DateTimeMs, // "<local ISO date-time with milliseconds> <text>"
    };
    // Receives every text as appended, without the ring's stamp (the service
    // log stamps its own lines), under the ring's mutex: it must not append
    // to this ring.
    using CopySink = std::function<void(const QString& text)>;

    static constexpr int kDefaultCapacity = 512;

    explicit LogRing(int capacity = kDefaultCapacity, Stamp stamp = Stamp::None, CopySink copy = {});
    LogRing(const LogRing&) = delete;
    LogRing& operator=(const LogRing&) = delete;

    // Stores the line, dropping the oldest beyond the capacity.
    void append(const QString& text);
    // Every line, oldest first, joined by "\n" with none at the end.
    QString joined() const;
    void clear();
    int capacity() const { return limit; }

private:
    const int limit;
    const Stamp stamp;
    const CopySink copy;
    mutable std::mutex mutex;
    QStringList lines; // mutex
};
