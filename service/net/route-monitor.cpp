/*
 * Runs a check on its own thread whenever the routing table changes, and also when the interval
 * passes without a notice. The IPv4 and IPv6 subscriptions only set the change event; the loop
 * waits on that and the stop event and calls the check without holding the mutex. Starting makes
 * the events, the subscriptions and then the thread, and stopping cancels the subscriptions first
 * and closes the events last.
 */
#include "service/net/route-monitor.h"

#include "platform/netlink-route-notifier.h"
#include "platform/socket-address.h"
#include "platform/wait-event.h"

#include <system_error>

using namespace OrvoPlatform;

namespace {

class NotifierSubscription : public RouteMonitor::Subscription
{
public:
    RouteChangeNotifier notifier; // cancels when destroyed
};

class SystemNotices : public RouteMonitor::NoticeSource
{
public:
    std::unique_ptr<RouteMonitor::Subscription> subscribe(quint16 family, std::function<void()> onChange,
                                                          int* code) override
    {
        auto s = std::make_unique<NotifierSubscription>();
        *code = s->notifier.start(family, std::move(onChange), true);
        if (*code != 0) return nullptr;
        return s;
    }
};

} // namespace

std::unique_ptr<RouteMonitor::NoticeSource> RouteMonitor::systemNotices()
{
    return std::make_unique<SystemNotices>();
}

RouteMonitor::RouteMonitor(std::unique_ptr<NoticeSource> source, int intervalMs)
    : source(std::move(source)), intervalMs(intervalMs)
{
}

RouteMonitor::~RouteMonitor()
{
    stop();
}

bool RouteMonitor::start(std::function<void()> onWake, const std::function<void(const QString&)>& log,
                         QString* error)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (running) return true;
    if (!createEventsLocked(error)) return false;
    // Has to be in place before the thread starts, as the loop calls it without the mutex.
    check = std::move(onWake);
    int code = 0;
    v4 = source->subscribe(
        FamilyV4, [this] { onNotice(); }, &code);
    if (!v4) {
        if (error) *error = QStringLiteral("NotifyRouteChange2 failed (error %1)").arg(code);
        closeEventsLocked();
        return false;
    }
    v6 = source->subscribe(
        FamilyV6, [this] { onNotice(); }, &code);
    // IPv4 notices are required, IPv6 ones are not: without them the loop still wakes on IPv4
    // changes and on the interval.
    if (!v6 && log) log(QStringLiteral("warning: NotifyRouteChange2(AF_INET6) failed (error %1)").arg(code));
    try {
        thread = std::thread(&RouteMonitor::loop, this);
    } catch (const std::system_error& e) {
        v4.reset();
        v6.reset();
        closeEventsLocked();
        if (error) *error = QStringLiteral("route monitor thread start failed: %1").arg(e.what());
        return false;
    }
    running = true;
    return true;
}

bool RouteMonitor::stop()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!running) return false;
    // Cancelling waits for a notice in progress, so no callback touches the events afterwards.
    v4.reset();
    v6.reset();
    stopEvent->set();
    // Joined with the mutex held, so the check must not call start, stop or isRunning: it could
    // wait for the mutex while this waits for it.
    thread.join();
    running = false;
    closeEventsLocked();
    return true;
}

bool RouteMonitor::isRunning() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return running;
}

bool RouteMonitor::createEventsLocked(QString* error)
{
    Result made;
    // Manual reset keeps the stop signal set until the loop sees it. The change event resets
    // itself, so a burst of notices before the next wait ends in one check.
    stopEvent = WaitEvent::create(WaitEvent::Reset::Manual, &made);
    if (stopEvent) changeEvent = WaitEvent::create(WaitEvent::Reset::Automatic, &made);
    if (stopEvent && changeEvent) return true;
    closeEventsLocked();
    if (error) *error = QStringLiteral("monitor events create failed (error %1)").arg(made.code());
    return false;
}

void RouteMonitor::closeEventsLocked()
{
    stopEvent.reset();
    changeEvent.reset();
}

void RouteMonitor::onNotice()
{
    // Takes no lock: stop holds the mutex while it waits for a notice in progress, and locking
    // here would block both.
    if (changeEvent) changeEvent->set();
}

void RouteMonitor::loop()
{
    // The stop event must stay first, because index 0 is what ends the loop.
    const QList<WaitEvent*> events{stopEvent.get(), changeEvent.get()};
    for (;;) {
        const int which = WaitEvent::waitAny(events, intervalMs);
        if (which == 0) return;
        // A failing wait must not turn into a busy loop.
        if (which == WaitEvent::kFailed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        check();
    }
}
