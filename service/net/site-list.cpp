#include "service/net/site-list.h"

#include "common/site-entry.h"
#include "platform/name-resolver.h"

namespace {

using OrvoPlatform::SocketAddress;

bool isFull(const QList<SitePrefix>& prefixes)
{
    return prefixes.size() >= kMaxSitePrefixes;
}

QString exceptionText(const QString& address, qint32 prefixLength)
{
    return address + QLatin1Char('/') + QString::number(prefixLength);
}

void addResolved(const QString& name, quint16 family, QList<SitePrefix>& prefixes, QStringList* texts)
{
    QList<SocketAddress> found;
    if (!OrvoPlatform::NameResolver::resolve(name, family, &found).ok()) return;
    for (const SocketAddress& a : found) {
        if (isFull(prefixes)) return;
        SocketAddress plain = a;
        plain.port = 0;
        const qint32 length = a.isV6() ? 128 : 32;
        prefixes.append(SitePrefix{plain, length});
        const QString text = exceptionText(plain.toString(), length);
        if (texts && !texts->contains(text)) texts->append(text);
    }
}

void parseEntry(const QString& site, QList<SitePrefix>& prefixes, QStringList* texts)
{
    using Kind = OrvoProto::SiteEntry::Kind;
    const OrvoProto::SiteEntry entry = OrvoProto::SiteEntry::read(site);
    if (entry.kind == Kind::Address) {
        prefixes.append(SitePrefix{entry.address, entry.prefixLength});
        if (texts) texts->append(exceptionText(entry.host, entry.prefixLength));
    } else if (entry.kind == Kind::Name) {
        addResolved(entry.host, OrvoPlatform::FamilyV4, prefixes, texts);
        addResolved(entry.host, OrvoPlatform::FamilyV6, prefixes, texts);
    }
}

} // namespace

void parseSiteList(const QStringList& sites, QList<SitePrefix>& prefixes, QStringList* v4Addresses)
{
    for (const QString& site : sites) {
        if (isFull(prefixes)) return;
        parseEntry(site, prefixes, v4Addresses);
    }
}
