// An IPv4 or IPv6 socket address as the system's callers number its families
// (2 and 23), independent of the host's own socket structures.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace OrvoPlatform {

enum AddressFamily : quint16
{
    FamilyUnspec = 0,
    FamilyV4 = 2,
    FamilyV6 = 23,
};

// SOCKADDR_INET stand-in. IPv4 keeps its four bytes at the front of `bytes`;
// every byte is in network order.
struct SocketAddress
{
    quint16 family = FamilyUnspec;
    quint16 port = 0; // network byte order; routing never reads it
    quint32 scopeId = 0;
    std::array<quint8, 16> bytes{};

    bool isV4() const { return family == FamilyV4; }
    bool isV6() const { return family == FamilyV6; }
    // Every address byte of the family is zero (0.0.0.0 or ::).
    bool isUnspecified() const;
    // Number of address bytes of the family: 4, 16, or 0 when unspecified.
    int length() const;

    // inet_pton(3) for one family; false (and `out` untouched) when the text is not one.
    static bool parseV4(const QString& text, SocketAddress* out);
    static bool parseV6(const QString& text, SocketAddress* out);
    // IPv4 first, then IPv6.
    static bool parse(const QString& text, SocketAddress* out);
    static SocketAddress anyOf(quint16 family);

    // inet_ntop(3) text; empty for an unspecified family.
    QString toString() const;

    bool operator==(const SocketAddress& other) const = default;
};

} // namespace OrvoPlatform
