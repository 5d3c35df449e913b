#include "service/net/route-manager.h"

#include "platform/netlink-route-notifier.h"
#include "platform/wait-event.h"

RouteManager::RouteManager() = default;

RouteManager::~RouteManager()
{
    stopRouteMonitor();
}

void RouteManager::emitLog(const QString& line) const
{
    if (log) log(line);
}
