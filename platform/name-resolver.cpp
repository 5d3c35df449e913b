#include "platform/name-resolver.h"

#include "platform/error-codes.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace OrvoPlatform {

namespace {

SocketAddress fromSockaddr(const sockaddr* sa)
{
    SocketAddress a;
    if (sa->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        a.family = FamilyV4;
        std::memcpy(a.bytes.data(), &in->sin_addr, 4);
    } else if (sa->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
        a.family = FamilyV6;
        a.scopeId = in6->sin6_scope_id;
        std::memcpy(a.bytes.data(), &in6->sin6_addr, 16);
    }
    return a;
}

} // namespace

Result NameResolver::resolve(const QString& name, quint16 family, QList<SocketAddress>* out)
{
    addrinfo hints{};
    hints.ai_family = family == FamilyV6 ? AF_INET6 : AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (const int rc = ::getaddrinfo(name.toUtf8().constData(), nullptr, &hints, &list); rc != 0)
        return Result(
            OrvoError::NotFound,
            QStringLiteral("getaddrinfo(%1) failed: %2").arg(name, QString::fromLocal8Bit(gai_strerror(rc))));
    for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
        const SocketAddress a = fromSockaddr(ai->ai_addr);
        if (a.family != FamilyUnspec) out->append(a);
    }
    ::freeaddrinfo(list);
    return {};
}

} // namespace OrvoPlatform
