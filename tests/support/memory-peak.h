// The test process's own memory, from /proc/self: the resident size now and
// its peak since the last reset, to show that a hostile peer's data never
// piles up in memory. Also a watch on the event loop: the longest time it went
// without running a timer.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace OrvoTest {

// Resident memory and its high-water mark, in KiB; -1 when unreadable.
qint64 residentKib();
qint64 peakResidentKib();
// Starts the high-water mark again from the present size.
bool resetPeakResident();

// Ticks every `intervalMs` while alive and keeps the longest gap between ticks.
class LoopWatch : public QObject
{
public:
    explicit LoopWatch(int intervalMs = 10);
    // The gap still open counts too: the last tick may be long ago.
    qint64 longestGapMs() const { return std::max(longest_, since_.elapsed()); }
    int ticks() const { return ticks_; }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
    int ticks_ = 0;
};

} // namespace OrvoTest
