// One entry of a split-tunnel site list as the service reads it: blank, an
// address with its prefix, a host name to look up, or unusable. The interface
// checks what it stores against the same reading, so an entry it takes is one
// the service routes as it was typed.
#pragma once

#include "platform/socket-address.h"

#include <QString>

namespace OrvoProto {

// A site list gives the service at most this many route records; it ignores the rest.
inline constexpr int kMaxSiteRecords = 256;

struct SiteEntry
{
    enum class Kind
    {
        Blank,    // nothing but white space
        Address,  // an IPv4 or IPv6 literal with a usable prefix
        Name,     // anything else: looked up, a prefix behind it ignored
        Unusable, // a literal whose prefix is no number or too long for its family
    };

    Kind kind = Kind::Blank;
    QString text;       // the entry, trimmed
    QString host;       // the text before the first slash (a leading slash counts as text)
    QString prefixText; // the text after that slash
    bool hasPrefix = false;
    OrvoPlatform::SocketAddress address; // Address: the literal, port 0
    qint32 prefixLength = 0;             // Address: the bits routed

    static SiteEntry read(const QString& raw);

    // What a user may store: an address whose prefix, when given, is a plain
    // number within its family's length; or a name with a dot inside, made of
    // letters, digits, dots and hyphens, with at most a plain prefix of 0..128.
    bool storable() const;
};

} // namespace OrvoProto
