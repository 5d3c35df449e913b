// A route-change notice source that a test drives in place of rtnetlink:
// RouteMonitor owns the source, the test keeps its Control.
#pragma once

#include "service/net/route-monitor.h"

#include <map>
#include <memory>
#include <mutex>

class FakeRouteNotices : public RouteMonitor::NoticeSource
{
public:
    class Control
    {
    public:
        // The next subscription of `family` fails with `code`.
        void refuse(quint16 family, int code);
        // Delivers one burst of notices of `family` on the caller's thread;
        // false when nobody subscribed to it.
        bool notify(quint16 family);
        bool subscribed(quint16 family) const;

    private:
        friend class FakeRouteNotices;
        mutable std::mutex mutex; // also held while a callback runs
        std::map<quint16, std::function<void()>> callbacks;
        std::map<quint16, int> refusals;
    };

    explicit FakeRouteNotices(std::shared_ptr<Control> control);
    std::unique_ptr<RouteMonitor::Subscription> subscribe(quint16 family, std::function<void()> onChange,
                                                          int* code) override;

private:
    const std::shared_ptr<Control> control;
};
