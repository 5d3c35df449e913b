// The thread behind RouteManager's route monitor: woken by route-change
// notices for IPv4 (required) and IPv6 (optional) and at the latest once an
// interval, it runs the owner's check each time. The notices come from a
// source the owner chooses: the platform's rtnetlink notifier, or a fake.
//
// The mutex serialises start and stop only; the thread never takes it, so a
// stop that waits for the thread under the mutex cannot deadlock.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace OrvoPlatform {
class WaitEvent;
} // namespace OrvoPlatform

class RouteMonitor
{
public:
    static constexpr int kCheckIntervalMs = 60000;

    // Route-change notices of one family until the subscription is destroyed;
    // once its destructor returns, its callback is not running and never runs again.
    class Subscription
    {
    public:
        virtual ~Subscription() = default;
    };
    class NoticeSource
    {
    public:
        virtual ~NoticeSource() = default;
        // Calls `onChange` on a thread of its own for each burst of notices of
        // `family` (2 or 23), once right away; null with `*code` set when it cannot.
        virtual std::unique_ptr<Subscription> subscribe(quint16 family, std::function<void()> onChange,
                                                        int* code) = 0;
    };
    // The platform's rtnetlink notices.
    static std::unique_ptr<NoticeSource> systemNotices();

    explicit RouteMonitor(std::unique_ptr<NoticeSource> source = systemNotices(),
                          int intervalMs = kCheckIntervalMs);
    ~RouteMonitor(); // stops
    RouteMonitor(const RouteMonitor&) = delete;
    RouteMonitor& operator=(const RouteMonitor&) = delete;

    // Starts the thread that runs `check` after each wake-up; `log` hears a
    // missing IPv6 subscription. True also when it already runs (the first
    // check then stays); false with `error` when IPv4's subscription, the
    // events or the thread cannot be had.
    bool start(std::function<void()> check, const std::function<void(const QString&)>& log, QString* error);
    // Stops it and waits for its thread; false when it did not run. Never
    // call it from the check.
    bool stop();
    bool isRunning() const;

private:
    bool createEventsLocked(QString* error); // mutex held
    void closeEventsLocked();                // mutex held
    void onNotice();
    void loop();

    const std::unique_ptr<NoticeSource> source;
    const int intervalMs;
    mutable std::mutex mutex;
    bool running = false; // mutex
    std::function<void()> check;
    std::unique_ptr<OrvoPlatform::WaitEvent> stopEvent;
    std::unique_ptr<OrvoPlatform::WaitEvent> changeEvent;
    std::unique_ptr<Subscription> v4;
    std::unique_ptr<Subscription> v6;
    std::thread thread;
};
