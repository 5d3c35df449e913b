// Geo routing data: the address ranges of chosen countries or categories from
// geoip.dat (the V2Ray GeoIP list, protocol-buffers wire format), as site
// prefixes for the routes and as coarse cover texts for the kill switch.
#pragma once

#include "service/net/site-prefix.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Appends the ranges of `categories` to `prefixes` and their covers to
// `covers`; true when at least one range was appended. Nothing is loaded for
// an empty list or sites mode 2. On failure both lists stay unchanged and
// `error` is set only when the file could not be used. `path` empty: geoIpPath().
bool geoRoutingPrefixes(const QStringList& categories, int sitesMode, QList<SitePrefix>& prefixes,
                        QStringList& covers, QString* error = nullptr, const QString& path = {});

// Reads and filters the file: appends to `prefixes`, replaces `covers`.
bool loadGeoIp(const QStringList& categories, QList<SitePrefix>& prefixes, QStringList& covers,
               QString* error = nullptr, const QString& path = {});

// The application folder + "/geoip.dat".
QString geoIpPath();

// The cover of one range: IPv4 from /16 on becomes its /16, IPv6 from /32 on
// its /32, shorter prefixes stay as stored. "5.8.0.0/16".
QString cidrText(QByteArrayView address, int prefixLength);

// One field of a message: its number, wire type, and its bytes (wire type 2)
// or value (wire type 0). Returning false stops the walk early (not an error).
using ProtoFieldHandler =
    std::function<bool(quint32 field, int wireType, QByteArrayView data, quint64 value)>;

// Walks the fields of one message; false when it is malformed (a varint over
// 10 bytes or cut short, a length past the end, a group or unknown wire type).
bool walkProtoMessage(QByteArrayView message, const ProtoFieldHandler& handler);
