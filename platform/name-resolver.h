// Host-name lookups through the system resolver (getaddrinfo(3)): the hosts
// file first, then DNS, as nsswitch.conf says.
#pragma once

#include "platform/result.h"
#include "platform/socket-address.h"

#include <QList>
#include <QString>

namespace OrvoPlatform {

class NameResolver
{
public:
    // Addresses of `name` (UTF-8, no service, datagram socket type) for one family
    // (FamilyV4 or FamilyV6), in the resolver's order. Fails with 1168, `out`
    // untouched, when the name does not resolve for that family.
    static Result resolve(const QString& name, quint16 family, QList<SocketAddress>* out);
};

} // namespace OrvoPlatform
