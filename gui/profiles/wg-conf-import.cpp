#include "gui/profiles/wg-conf-import.h"

#include "gui/profiles/json-helpers.h"

#include <QRegularExpression>

namespace {

// What the reader gathers; a later line with the same key overwrites an earlier one.
struct WgValues
{
    QString privateKey, address, dns, mtu;
    QString peerPublicKey, endpoint, presharedKey, keepalive;
};

const char* const kOwgKeys[] = {"Jc", "Jmin", "Jmax", "S1", "S2", "S3", "S4", "H1", "H2", "H3", "H4"};

// Header values may be ranges ("N-M"); those stay text, as the service reads them.
// Single header values span 32 bits, beyond what an int holds.
QJsonValue owgValue(const QString& key, const QString& value)
{
    static const QRegularExpression range(QStringLiteral("^\\d+-\\d+$"));
    if (!key.startsWith(QLatin1Char('h'))) return decimalOrZero(value);
    if (range.match(value).hasMatch()) return value;
    bool ok = false;
    const qint64 header = value.toLongLong(&ok, 10);
    return ok ? header : 0;
}

bool readOwgKey(const QString& key, const QString& value, QJsonObject& profile)
{
    for (const char* name : kOwgKeys) {
        if (key == QString::fromLatin1(name).toLower()) {
            profile.insert(QString::fromLatin1(name), owgValue(key, value));
            return true;
        }
    }
    return false;
}

QString firstElement(const QString& value)
{
    return value.section(QLatin1Char(','), 0, 0).trimmed();
}

void readInterfaceKey(const QString& key, const QString& value, WgValues& v, QJsonObject& profile)
{
    if (key == QLatin1String("privatekey"))
        v.privateKey = value;
    else if (key == QLatin1String("address"))
        v.address = firstElement(value);
    else if (key == QLatin1String("dns"))
        v.dns = firstElement(value);
    else if (key == QLatin1String("mtu"))
        v.mtu = value;
    else
        readOwgKey(key, value, profile);
}

void readPeerKey(const QString& key, const QString& value, WgValues& v)
{
    if (key == QLatin1String("publickey"))
        v.peerPublicKey = value;
    else if (key == QLatin1String("endpoint"))
        v.endpoint = value;
    else if (key == QLatin1String("presharedkey"))
        v.presharedKey = value;
    else if (key == QLatin1String("persistentkeepalive"))
        v.keepalive = value;
}

WgValues readLines(const QString& text, QJsonObject& profile)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    WgValues v;
    QString section;
    for (const QString& raw : text.split(lineBreak)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            section = line.toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 1) continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (section.contains(QLatin1String("interface")))
            readInterfaceKey(key, value, v, profile);
        else if (section.contains(QLatin1String("peer")))
            readPeerKey(key, value, v);
    }
    return v;
}

} // namespace

bool parseWgConf(const QString& text, QJsonObject& profile, QString& error)
{
    const WgValues v = readLines(text, profile);
    if (v.privateKey.isEmpty() || v.peerPublicKey.isEmpty() || v.endpoint.isEmpty()) {
        error = QStringLiteral("wg conf: need PrivateKey, [Peer] PublicKey and Endpoint");
        return false;
    }
    const qsizetype colon = v.endpoint.lastIndexOf(QLatin1Char(':'));
    if (colon < 1) {
        error = QStringLiteral("wg conf: Endpoint must be host:port");
        return false;
    }
    profile.insert(QStringLiteral("privateKey"), v.privateKey);
    profile.insert(QStringLiteral("serverPublicKey"), v.peerPublicKey);
    profile.insert(QStringLiteral("serverIpv4AddrIn"), v.endpoint.left(colon).trimmed());
    profile.insert(QStringLiteral("serverPort"), decimalOrZero(v.endpoint.mid(colon + 1)));
    putIfNotEmpty(profile, QStringLiteral("serverPskKey"), v.presharedKey);
    putIfNotEmpty(profile, QStringLiteral("deviceIpv4Address"), v.address);
    putIfNotEmpty(profile, QStringLiteral("primaryDnsServer"), v.dns);
    putIfNotEmpty(profile, QStringLiteral("deviceMTU"), v.mtu);
    putIfNotEmpty(profile, QStringLiteral("persistentKeepalive"), v.keepalive);
    return true;
}
