/*
 * Turns country or category codes into address ranges by walking geoip.dat as nested
 * protocol-buffers messages: the file's entries, then an entry's code and ranges, then a range's
 * bytes and prefix. One walker, walkProtoMessage(), serves the three levels and hands the fields
 * to a lambda. loadGeoIp() collects exact prefixes and coarse, deduplicated covers, and
 * geoRoutingPrefixes() passes them on only when the load succeeded and found ranges. The byte
 * views point into the file's buffer, so they hold only while loadGeoIp() runs.
 */
#include "service/net/geo-routing.h"

#include "platform/paths.h"

#include <QFile>
#include <QSet>

#include <cstring>

namespace {

struct GeoRange
{
    QByteArray ip;
    // -1 marks a prefix that was not read, which usable() refuses.
    int prefix = -1;
};

// Reads seven bits per byte, lowest group first, until a byte without the high bit: AC 02 gives 44
// + (2 << 7) = 300. On failure `pos` may have moved but `value` is untouched.
bool readVarint(QByteArrayView data, qsizetype* pos, quint64* value)
{
    quint64 result = 0;
    for (int shift = 0; shift <= 63; shift += 7) {
        if (*pos >= data.size()) return false;
        const quint8 byte = quint8(data[*pos]);
        ++*pos;
        result |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80)) {
            *value = result;
            return true;
        }
    }
    return false;
}

// A range read as far as it parses; invalid sizes or prefixes are dropped by the caller.
GeoRange parseGeoCidr(QByteArrayView data)
{
    GeoRange range;
    walkProtoMessage(data, [&range](quint32 field, int wireType, QByteArrayView bytes, quint64 value) {
        if (field == 1 && wireType == 2) range.ip = bytes.toByteArray();
        if (field == 2 && wireType == 0) range.prefix = int(quint32(value));
        return true;
    });
    return range;
}

bool usable(const GeoRange& r)
{
    return (r.ip.size() == 4 && r.prefix >= 0 && r.prefix <= 32) ||
           (r.ip.size() == 16 && r.prefix >= 0 && r.prefix <= 128);
}

// One GeoIP entry: its code and, when the code is requested, its ranges. An
// entry whose code comes first and is not wanted is left at once.
bool parseGeoIpEntry(QByteArrayView data, const QSet<QString>& wanted, QList<GeoRange>* ranges)
{
    QString code;
    // Ranges are kept as views until the code is known, as it may follow them in the entry.
    QList<QByteArrayView> cidrs;
    walkProtoMessage(data, [&](quint32 field, int wireType, QByteArrayView bytes, quint64) {
        if (field == 1 && wireType == 2) {
            code = QString::fromUtf8(bytes).toLower();
            return wanted.contains(code);
        }
        if (field == 2 && wireType == 2) cidrs << bytes;
        return true;
    });
    if (code.isEmpty() || !wanted.contains(code)) return false;
    for (QByteArrayView c : cidrs) {
        const GeoRange r = parseGeoCidr(c);
        if (usable(r)) ranges->append(r);
    }
    return true;
}

// Needs a range that passed usable(): its 4 or 16 bytes choose the family and bound the copy.
SitePrefix sitePrefix(const GeoRange& r)
{
    SitePrefix p;
    p.address.family = r.ip.size() == 4 ? OrvoPlatform::FamilyV4 : OrvoPlatform::FamilyV6;
    std::memcpy(p.address.bytes.data(), r.ip.constData(), size_t(r.ip.size()));
    p.prefixLength = r.prefix;
    return p;
}

bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

} // namespace

bool walkProtoMessage(QByteArrayView message, const ProtoFieldHandler& handler)
{
    qsizetype pos = 0;
    while (pos < message.size()) {
        quint64 tag = 0, value = 0;
        if (!readVarint(message, &pos, &tag)) return false;
        // The low three bits are the wire type and the rest the field number, so tag 0x12 is field
        // 2 of type 2.
        const int wireType = int(tag & 7);
        QByteArrayView bytes;
        if (wireType == 0) {
            if (!readVarint(message, &pos, &value)) return false;
        } else if (wireType == 2) {
            quint64 length = 0;
            // Compared unsigned and before the cast, so a huge length cannot turn negative and
            // pass.
            if (!readVarint(message, &pos, &length) || length > quint64(message.size() - pos)) return false;
            bytes = message.sliced(pos, qsizetype(length));
            pos += qsizetype(length);
        } else if (wireType == 1 || wireType == 5) {
            // Fixed-width fields are stepped over, yet the handler still sees them, with empty
            // bytes and value 0.
            const qsizetype skip = wireType == 1 ? 8 : 4;
            if (skip > message.size() - pos) return false;
            pos += skip;
        } else {
            return false;
        }
        if (!handler(quint32(tag >> 3), wireType, bytes, value)) return true;
    }
    return true;
}

QString geoIpPath()
{
    return OrvoPlatform::applicationDir() + QStringLiteral("/geoip.dat");
}

QString cidrText(QByteArrayView address, int prefixLength)
{
    OrvoPlatform::SocketAddress a;
    a.family = address.size() == 4 ? OrvoPlatform::FamilyV4 : OrvoPlatform::FamilyV6;
    std::memcpy(a.bytes.data(), address.data(), size_t(qMin<qsizetype>(address.size(), 16)));
    const int coverFrom = a.isV4() ? 16 : 32;
    if (prefixLength >= coverFrom) {
        std::fill(a.bytes.begin() + coverFrom / 8, a.bytes.begin() + a.length(), quint8(0));
        prefixLength = coverFrom;
    }
    return QStringLiteral("%1/%2").arg(a.toString()).arg(prefixLength);
}

bool loadGeoIp(const QStringList& categories, QList<SitePrefix>& prefixes, QStringList& covers,
               QString* error, const QString& path)
{
    if (categories.isEmpty()) return true;
    const QString file = path.isEmpty() ? geoIpPath() : path;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("geoip.dat not found at %1").arg(file));
    const QByteArray data = in.readAll();
    if (data.isEmpty()) return fail(error, QStringLiteral("geoip.dat is empty"));
    QSet<QString> wanted;
    for (const QString& c : categories)
        wanted.insert(c.trimmed().toLower());
    bool matched = false;
    QSet<QString> coverSet;
    const bool wellFormed =
        walkProtoMessage(data, [&](quint32 field, int wireType, QByteArrayView bytes, quint64) {
            QList<GeoRange> ranges;
            if (field != 1 || wireType != 2 || !parseGeoIpEntry(bytes, wanted, &ranges)) return true;
            matched = true;
            for (const GeoRange& r : ranges) {
                prefixes.append(sitePrefix(r));
                coverSet.insert(cidrText(r.ip, r.prefix));
            }
            // Goes on after a match, since other requested categories may follow. One match is
            // enough for success.
            return true;
        });
    if (!wellFormed) return fail(error, QStringLiteral("geoip.dat is malformed"));
    if (!matched) return fail(error, QStringLiteral("no requested geo category found in geoip.dat"));
    covers = QStringList(coverSet.begin(), coverSet.end());
    return true;
}

bool geoRoutingPrefixes(const QStringList& categories, int sitesMode, QList<SitePrefix>& prefixes,
                        QStringList& covers, QString* error, const QString& path)
{
    if (categories.isEmpty() || sitesMode == 2) return false;
    // Filled locally because loadGeoIp() may have appended ranges before it finds the file
    // malformed.
    QList<SitePrefix> found;
    QStringList foundCovers;
    if (!loadGeoIp(categories, found, foundCovers, error, path) || found.isEmpty()) return false;
    prefixes.append(found);
    covers.append(foundCovers);
    return true;
}
