#include "service/net/site-list.h"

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

// Literal address with an optional prefix. Returns false when the entry must
// be skipped; `*literal` says whether the address text was an address at all.
bool literalPrefix(const QString& addressText, const QString* prefixText, SitePrefix* out, bool* literal)
{
    SocketAddress a;
    *literal = SocketAddress::parse(addressText, &a);
    if (!*literal) return false;
    const qint32 maximum = a.isV6() ? 128 : 32;
    qint32 length = maximum;
    if (prefixText) {
        bool ok = false;
        const int given = prefixText->toInt(&ok, 10);
        if (!ok || given > maximum) return false;
        if (given >= 0) length = given;
    }
    out->address = a;
    out->prefixLength = length;
    return true;
}

void addResolved(const QString& name, quint16 family, QList<SitePrefix>& prefixes, QStringList* texts)
{
    QList<SocketAddress> found;
    if (!OrvoPlatform::NameResolver::resolve(name, family, &found)) return;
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

void parseEntry(const QString& entry, QList<SitePrefix>& prefixes, QStringList* texts)
{
    const qsizetype slash = entry.indexOf(QLatin1Char('/'));
    const bool hasPrefix = slash > 0;
    const QString addressText = hasPrefix ? entry.left(slash) : entry;
    const QString prefixText = hasPrefix ? entry.mid(slash + 1) : QString();
    SitePrefix literal;
    bool isLiteral = false;
    if (literalPrefix(addressText, hasPrefix ? &prefixText : nullptr, &literal, &isLiteral)) {
        prefixes.append(literal);
        if (texts) texts->append(exceptionText(addressText, literal.prefixLength));
        return;
    }
    if (isLiteral) return;
    addResolved(addressText, OrvoPlatform::FamilyV4, prefixes, texts);
    addResolved(addressText, OrvoPlatform::FamilyV6, prefixes, texts);
}

} // namespace

void parseSiteList(const QStringList& sites, QList<SitePrefix>& prefixes, QStringList* v4Addresses)
{
    for (const QString& site : sites) {
        if (isFull(prefixes)) return;
        const QString entry = site.trimmed();
        if (!entry.isEmpty()) parseEntry(entry, prefixes, v4Addresses);
    }
}
