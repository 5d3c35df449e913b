// rtnetlink(7) multicast groups RTMGRP_IPV4_ROUTE / RTMGRP_IPV6_ROUTE.
#include "platform/netlink-route-notifier.h"

#include "platform/error-codes.h"
#include "platform/socket-address.h"
#include "platform/wait-event.h"
#include "platform/win32-error.h"

#include <libmnl/libmnl.h>
#include <linux/rtnetlink.h>

#include <cerrno>
#include <fcntl.h>
#include <system_error>

namespace OrvoPlatform {

RouteChangeNotifier::~RouteChangeNotifier()
{
    cancel();
}

Result RouteChangeNotifier::start(quint16 family, Callback cb, bool initialNotification)
{
    Result made;
    stop = WaitEvent::create(WaitEvent::Reset::Manual, &made);
    if (!stop) return made.code();
    int error = 0;
    auto* s = mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC | SOCK_NONBLOCK);
    // A link losing or regaining its carrier changes which routes the table
    // reports (see NetlinkRoutes::list) without a route notice of its own.
    const unsigned groups = family == FamilyV6 ? RTMGRP_IPV6_ROUTE : RTMGRP_IPV4_ROUTE | RTMGRP_LINK;
    if (!s || mnl_socket_bind(s, groups, MNL_SOCKET_AUTOPID) < 0) {
        error = win32FromErrno(errno);
        if (s) mnl_socket_close(s);
        stop.reset();
        return error;
    }
    socket = s;
    callback = std::move(cb);
    try {
        thread = std::thread(&RouteChangeNotifier::run, this, initialNotification);
    } catch (const std::system_error&) {
        mnl_socket_close(s);
        socket = nullptr;
        stop.reset();
        return OrvoError::NotEnoughMemory;
    }
    return OrvoError::Success;
}

void RouteChangeNotifier::cancel()
{
    if (!thread.joinable()) return;
    stop->set();
    thread.join();
    mnl_socket_close(static_cast<mnl_socket*>(socket));
    socket = nullptr;
    stop.reset();
}

void RouteChangeNotifier::run(bool initialNotification)
{
    auto* s = static_cast<mnl_socket*>(socket);
    if (initialNotification) callback();
    auto readable = WaitEvent::readable(mnl_socket_get_fd(s));
    const QList<WaitEvent*> events{stop.get(), readable.get()};
    char buffer[8192];
    for (;;) {
        if (WaitEvent::waitAny(events, -1) != 1) return;
        // Drain the burst, then report it once. An overrun (ENOBUFS) is a change too.
        while (mnl_socket_recvfrom(s, buffer, sizeof buffer) > 0 || errno == ENOBUFS) {
        }
        callback();
    }
}

} // namespace OrvoPlatform
