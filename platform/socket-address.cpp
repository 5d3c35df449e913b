/*
 * Parses, prints and inspects addresses, translating between the family numbers of SocketAddress
 * and the host's AF_ values. The family decides how many of the 16 bytes count.
 */
#include "platform/socket-address.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>

namespace OrvoPlatform {

bool SocketAddress::isUnspecified() const
{
    // With no family the length is 0, and an empty range passes all_of, so such an address also
    // counts as unspecified.
    const int n = length();
    return std::all_of(bytes.begin(), bytes.begin() + n, [](quint8 b) { return b == 0; });
}

int SocketAddress::length() const
{
    return family == FamilyV4 ? 4 : family == FamilyV6 ? 16 : 0;
}

bool SocketAddress::parseV4(const QString& text, SocketAddress* out)
{
    SocketAddress a;
    if (::inet_pton(AF_INET, text.toLatin1().constData(), a.bytes.data()) != 1) return false;
    a.family = FamilyV4;
    *out = a;
    return true;
}

bool SocketAddress::parseV6(const QString& text, SocketAddress* out)
{
    SocketAddress a;
    if (::inet_pton(AF_INET6, text.toLatin1().constData(), a.bytes.data()) != 1) return false;
    a.family = FamilyV6;
    *out = a;
    return true;
}

bool SocketAddress::parse(const QString& text, SocketAddress* out)
{
    return parseV4(text, out) || parseV6(text, out);
}

SocketAddress SocketAddress::anyOf(quint16 family)
{
    SocketAddress a;
    a.family = family;
    return a;
}

QString SocketAddress::toString() const
{
    char buf[INET6_ADDRSTRLEN + 1] = {};
    const int af = isV4() ? AF_INET : isV6() ? AF_INET6 : AF_UNSPEC;
    // The family is tested first, since inet_ntop has no text form for AF_UNSPEC.
    if (af == AF_UNSPEC || !::inet_ntop(af, bytes.data(), buf, sizeof buf)) return QString();
    return QString::fromLatin1(buf);
}

} // namespace OrvoPlatform
