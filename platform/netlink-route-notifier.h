// Route-change notices (NotifyRouteChange2 / CancelMibChangeNotify2) on the
// rtnetlink route multicast groups (rtnetlink(7)). A notifier owns one netlink
// socket and one thread that calls the callback for each burst of notices.
#pragma once

#include "platform/result.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <thread>

namespace OrvoPlatform {

class WaitEvent;

class RouteChangeNotifier
{
public:
    using Callback = std::function<void()>;

    RouteChangeNotifier() = default;
    ~RouteChangeNotifier(); // cancels
    RouteChangeNotifier(const RouteChangeNotifier&) = delete;
    RouteChangeNotifier& operator=(const RouteChangeNotifier&) = delete;

    // Subscribes to route changes of `family` (2 or 23; IPv4 also hears link
    // state changes, which move routes in and out of the table) and calls `callback` on
    // the notifier's thread, once right away when `initialNotification` is set.
    // Returns 0, or the Win32 code of the failed socket, bind or thread start.
    Result start(quint16 family, Callback callback, bool initialNotification);
    // Stops the notices; when it returns, the callback is not running and never
    // runs again. Must not be called from the callback.
    void cancel();

private:
    void run(bool initialNotification);

    Callback callback;
    void* socket = nullptr; // struct mnl_socket
    std::unique_ptr<WaitEvent> stop;
    std::thread thread;
};

} // namespace OrvoPlatform
