#include "common/site-entry.h"

namespace OrvoProto {

namespace {

using OrvoPlatform::SocketAddress;

// Literal address: a prefix that is no number or too long would otherwise send
// far more than the site past or into the tunnel. A negative prefix means the
// whole address, as it always has.
void readLiteral(SiteEntry* e)
{
    const qint32 maximum = e->address.isV6() ? 128 : 32;
    e->prefixLength = maximum;
    if (!e->hasPrefix) {
        e->kind = SiteEntry::Kind::Address;
        return;
    }
    bool ok = false;
    const int given = e->prefixText.toInt(&ok, 10);
    if (!ok || given > maximum) {
        e->kind = SiteEntry::Kind::Unusable;
        return;
    }
    if (given >= 0) e->prefixLength = given;
    e->kind = SiteEntry::Kind::Address;
}

// One to three ASCII digits, at most `maximum`.
bool plainPrefix(const QString& text, int maximum)
{
    if (text.isEmpty() || text.size() > 3) return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return text.toInt() <= maximum;
}

bool dottedName(const QString& host)
{
    if (!host.contains(QLatin1Char('.'))) return false;
    if (host.startsWith(QLatin1Char('.')) || host.endsWith(QLatin1Char('.'))) return false;
    for (QChar c : host) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-')) return false;
    }
    return true;
}

} // namespace

SiteEntry SiteEntry::read(const QString& raw)
{
    SiteEntry e;
    e.text = raw.trimmed();
    if (e.text.isEmpty()) return e;
    const qsizetype slash = e.text.indexOf(QLatin1Char('/'));
    e.hasPrefix = slash > 0;
    e.host = e.hasPrefix ? e.text.left(slash) : e.text;
    if (e.hasPrefix) e.prefixText = e.text.mid(slash + 1);
    if (SocketAddress::parse(e.host, &e.address)) {
        readLiteral(&e);
        return e;
    }
    e.kind = Kind::Name;
    return e;
}

bool SiteEntry::storable() const
{
    switch (kind) {
    case Kind::Address:
        return !hasPrefix || plainPrefix(prefixText, address.isV6() ? 128 : 32);
    case Kind::Name:
        return dottedName(host) && (!hasPrefix || plainPrefix(prefixText, 128));
    case Kind::Blank:
    case Kind::Unusable:
        break;
    }
    return false;
}

} // namespace OrvoProto
