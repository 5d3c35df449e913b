// The machine's name resolution while a tunnel is up, driven by the name
// resolution rules (namespace -> servers) in force. Where systemd-resolved
// runs, the catch-all rule "." becomes the link of its servers with the
// routing domain "~." and the default route, every other rule a routing
// domain of the link its servers are reached through. Elsewhere the catch-all
// rule's servers are written into resolv.conf. What was changed is recorded
// in the program-data folder, so any process can undo it later, also after a
// crash of the one that applied it.
#pragma once

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace OrvoPlatform {

struct DnsRoute
{
    QString namespaceName; // "." every name, "name" exactly that name, ".suffix" names under it
    QStringList servers;
};

class SystemDns
{
public:
    // Makes the machine resolve as `routes` say; without a catch-all rule,
    // everything applied before is undone.
    static Result apply(const QList<DnsRoute>& routes);
    // The resolver cache flush; nothing to flush without resolved.
    static Result flushCaches();
    // resolved's link settings are used (it runs, or resolv.conf points into it).
    static bool usesResolved();

    // The resolv.conf to manage: /etc/resolv.conf, or the file ORVO_RESOLV_CONF names.
    static QString resolvConfPath();
    // <programData>/dns-state.json
    static QString statePath();
};

} // namespace OrvoPlatform
