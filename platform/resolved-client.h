// systemd-resolved's link settings over the system bus (org.freedesktop.resolve1):
// the per-interface DNS servers, routing domains and default route, their
// revert, and the cache flush. Calls wait at most two seconds for an answer.
#pragma once

#include "platform/result.h"
#include "platform/socket-address.h"

#include <QList>
#include <QString>

namespace OrvoPlatform {

struct ResolvedDomain
{
    QString name;             // without the "~" of resolvectl; "." is every name
    bool routingOnly = false; // a routing domain, not a search domain
    bool operator==(const ResolvedDomain&) const = default;
};

class ResolvedClient
{
public:
    static constexpr const char* kService = "org.freedesktop.resolve1";

    // resolved runs: its name has an owner on the system bus.
    static bool isRunning();

    static Result setLinkDns(quint32 ifIndex, const QList<SocketAddress>& servers);
    static Result setLinkDomains(quint32 ifIndex, const QList<ResolvedDomain>& domains);
    static Result setLinkDefaultRoute(quint32 ifIndex, bool enable);
    static Result revertLink(quint32 ifIndex);
    static Result flushCaches();
    // The link's domains as resolved holds them now.
    static Result linkDomains(quint32 ifIndex, QList<ResolvedDomain>* domains);
};

} // namespace OrvoPlatform
