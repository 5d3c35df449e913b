#include "gui/profiles/share-link-parsers.h"

#include "common/interface-config.h"
#include "gui/profiles/bounded-inflate.h"
#include "gui/profiles/json-helpers.h"
#include "gui/profiles/protocol-planes.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString kDefaultDns = QStringLiteral("1.1.1.1");

// The parts of a share link that the URL-based parsers read.
struct LinkParts
{
    QString host;
    int port = 443;
    QString userInfo;
    QUrlQuery query;
    QString name;
};

bool splitLink(const QString& link, LinkParts* parts)
{
    const QUrl url(link, QUrl::TolerantMode);
    if (!url.isValid() || url.host(QUrl::FullyDecoded).isEmpty()) return false;
    parts->host = url.host(QUrl::FullyDecoded);
    parts->port = url.port(443);
    parts->userInfo = url.userName(QUrl::FullyDecoded);
    parts->query = QUrlQuery(url);
    parts->name = url.fragment(QUrl::PrettyDecoded);
    return true;
}

// One more round of percent-decoding on top of the URL library's own.
QString decodeAgain(const QString& text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QString item(const LinkParts& parts, const char* name)
{
    return parts.query.queryItemValue(QString::fromLatin1(name));
}

bool fail(QString& error, const char* text)
{
    error = QString::fromLatin1(text);
    return false;
}

void writeXrayBase(QJsonObject& profile, const LinkParts& parts)
{
    profile.insert(QStringLiteral("protocol"), QStringLiteral("xray"));
    profile.insert(QStringLiteral("serverIpv4AddrIn"), parts.host);
    profile.insert(QStringLiteral("xrayServerPort"), parts.port);
}

bool fillVlessSecurity(const LinkParts& parts, const QString& security, QJsonObject& profile, QString& error)
{
    if (security == QLatin1String("reality")) {
        const QString pbk = item(parts, "pbk");
        if (pbk.isEmpty()) return fail(error, "vless: reality link without pbk");
        profile.insert(QStringLiteral("xrayPublicKey"), pbk);
        putIfNotEmpty(profile, QStringLiteral("xraySni"), item(parts, "sni"));
        putIfNotEmpty(profile, QStringLiteral("xrayShortId"), item(parts, "sid"));
        return true;
    }
    if (security == QLatin1String("tls") || security.isEmpty()) {
        putIfNotEmpty(profile, QStringLiteral("xraySni"), item(parts, "sni"));
        return true;
    }
    error = QStringLiteral("vless: security '%1' is not supported (reality/tls)").arg(security);
    return false;
}

QString jsonText(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

// A JSON number, else a decimal text, else 0.
int jsonNumberOrText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isDouble()) return value.toInt();
    return decimalOrZero(value.toString());
}

// "method:password" from the user info of an ss:// link: strict Base64 (either
// alphabet) when it decodes to such a pair, else the percent-decoded text.
QByteArray ssUserInfo(const QString& userPart)
{
    const QByteArray raw = userPart.toUtf8();
    for (const auto alphabet : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        const auto decoded =
            QByteArray::fromBase64Encoding(raw, alphabet | QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && decoded.decoded.contains(':')) return decoded.decoded;
    }
    return QByteArray::fromPercentEncoding(raw);
}

bool splitHostPort(const QString& hostPart, QString* host, QString* port)
{
    const qsizetype colon = hostPart.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) return false;
    *host = hostPart.left(colon);
    *port = hostPart.mid(colon + 1);
    return true;
}

bool parseSsLegacy(const QString& body, QByteArray* userInfo, QString* hostPart, QString& error)
{
    const QByteArray bytes = QByteArray::fromBase64(body.toUtf8());
    const QString text = QString::fromUtf8(bytes);
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    if (bytes.isEmpty() || at < 0) return fail(error, "ss: cannot decode legacy format");
    *userInfo = text.left(at).toUtf8();
    *hostPart = text.mid(at + 1);
    if (!userInfo->contains(':') || !hostPart->contains(QLatin1Char(':')))
        return fail(error, "ss: bad legacy format");
    return true;
}

bool parseSsUserInfoForm(const QString& body, QByteArray* userInfo, QString* hostPart, QString& error)
{
    const qsizetype at = body.lastIndexOf(QLatin1Char('@'));
    *userInfo = ssUserInfo(body.left(at));
    if (!userInfo->contains(':')) return fail(error, "ss: bad userinfo");
    *hostPart = body.mid(at + 1).section(QLatin1Char('?'), 0, 0);
    if (!hostPart->contains(QLatin1Char(':'))) return fail(error, "ss: no port");
    return true;
}

} // namespace

bool parseVlessLink(const QString& link, QJsonObject& profile, QString& error)
{
    LinkParts parts;
    if (!splitLink(link, &parts)) return fail(error, "vless: cannot parse URI");
    const QString security = item(parts, "security").toLower();
    const QString type = item(parts, "type").toLower();
    if (!type.isEmpty() && type != QLatin1String("tcp")) {
        error = QStringLiteral("vless: transport '%1' is not supported (tcp only for now)").arg(type);
        return false;
    }
    writeXrayBase(profile, parts);
    profile.insert(QStringLiteral("xrayUuid"), parts.userInfo);
    putIfNotEmpty(profile, QStringLiteral("xrayFlow"), item(parts, "flow"));
    if (!fillVlessSecurity(parts, security, profile, error)) return false;
    profile.insert(QStringLiteral("primaryDnsServer"), kDefaultDns);
    return true;
}

bool parseVmessLink(const QString& link, QJsonObject& profile, QString& error)
{
    const QByteArray bytes = QByteArray::fromBase64(link.mid(8).trimmed().toUtf8());
    const QJsonObject body = QJsonDocument::fromJson(bytes).object();
    if (body.isEmpty()) return fail(error, "vmess: cannot decode base64 JSON");
    const QString address = jsonText(body, "add");
    if (address.isEmpty()) return fail(error, "vmess: no address");
    profile.insert(QStringLiteral("protocol"), QStringLiteral("xray"));
    profile.insert(QStringLiteral("xrayProtocol"), QStringLiteral("vmess"));
    profile.insert(QStringLiteral("serverIpv4AddrIn"), address);
    profile.insert(QStringLiteral("xrayServerPort"), jsonNumberOrText(body, "port"));
    profile.insert(QStringLiteral("xrayUuid"), jsonText(body, "id"));
    profile.insert(QStringLiteral("xrayAlterId"), jsonNumberOrText(body, "aid"));
    putIfNotEmpty(profile, QStringLiteral("xrayCipher"), jsonText(body, "scy"));
    const QString network = jsonText(body, "net");
    profile.insert(QStringLiteral("xrayNetwork"), network.isEmpty() ? QStringLiteral("tcp") : network);
    putIfNotEmpty(profile, QStringLiteral("xrayTls"), jsonText(body, "tls"));
    putIfNotEmpty(profile, QStringLiteral("xraySni"), jsonText(body, "sni"));
    putIfNotEmpty(profile, QStringLiteral("xrayFingerprint"), jsonText(body, "fp"));
    putIfNotEmpty(profile, QStringLiteral("xrayPath"), jsonText(body, "path"));
    putIfNotEmpty(profile, QStringLiteral("xrayHost"), jsonText(body, "host"));
    putIfNotEmpty(profile, QStringLiteral("serverName"), jsonText(body, "ps"));
    profile.insert(QStringLiteral("primaryDnsServer"), kDefaultDns);
    return true;
}

bool parseTrojanLink(const QString& link, QJsonObject& profile, QString& error)
{
    LinkParts parts;
    if (!splitLink(link, &parts)) return fail(error, "trojan: cannot parse URI");
    if (parts.userInfo.isEmpty()) return fail(error, "trojan: no password");
    writeXrayBase(profile, parts);
    profile.insert(QStringLiteral("xrayProtocol"), QStringLiteral("trojan"));
    profile.insert(QStringLiteral("xrayPassword"), decodeAgain(parts.userInfo));
    const QString type = item(parts, "type");
    profile.insert(QStringLiteral("xrayNetwork"), type.isEmpty() ? QStringLiteral("tcp") : type);
    const QString security = item(parts, "security");
    profile.insert(QStringLiteral("xrayTls"), security.isEmpty() ? QStringLiteral("tls") : security);
    putIfNotEmpty(profile, QStringLiteral("xraySni"), item(parts, "sni"));
    putIfNotEmpty(profile, QStringLiteral("xrayFingerprint"), item(parts, "fp"));
    putIfNotEmpty(profile, QStringLiteral("serverName"), parts.name);
    profile.insert(QStringLiteral("primaryDnsServer"), kDefaultDns);
    return true;
}

bool parseShadowsocksLink(const QString& link, QJsonObject& profile, QString& error)
{
    QString body = link.mid(5);
    QString name;
    const qsizetype hash = body.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        name = decodeAgain(body.mid(hash + 1));
        body = body.left(hash);
    }
    QByteArray userInfo;
    QString hostPart;
    const bool split = body.contains(QLatin1Char('@'))
                           ? parseSsUserInfoForm(body, &userInfo, &hostPart, error)
                           : parseSsLegacy(body, &userInfo, &hostPart, error);
    if (!split) return false;
    QString host, portText;
    splitHostPort(hostPart, &host, &portText);
    const qsizetype colon = userInfo.indexOf(':');
    const QString method = QString::fromUtf8(userInfo.left(colon));
    if (host.isEmpty() || method.isEmpty()) return fail(error, "ss: incomplete");
    profile.insert(QStringLiteral("protocol"), QStringLiteral("xray"));
    profile.insert(QStringLiteral("xrayProtocol"), QStringLiteral("shadowsocks"));
    profile.insert(QStringLiteral("serverIpv4AddrIn"), host);
    profile.insert(QStringLiteral("xrayServerPort"), decimalOrZero(portText));
    profile.insert(QStringLiteral("xrayMethod"), method);
    profile.insert(QStringLiteral("xrayPassword"), QString::fromUtf8(userInfo.mid(colon + 1)));
    putIfNotEmpty(profile, QStringLiteral("serverName"), name);
    profile.insert(QStringLiteral("primaryDnsServer"), kDefaultDns);
    return true;
}

bool parseHysteriaLink(const QString& link, QJsonObject& profile, QString& error)
{
    LinkParts parts;
    if (!splitLink(link, &parts)) return fail(error, "hysteria: cannot parse URI");
    const QString auth = decodeAgain(parts.userInfo);
    if (auth.isEmpty()) return fail(error, "hysteria: no auth password");
    writeXrayBase(profile, parts);
    profile.insert(QStringLiteral("xrayProtocol"), QStringLiteral("hysteria"));
    profile.insert(QStringLiteral("xrayPassword"), auth);
    putIfNotEmpty(profile, QStringLiteral("xraySni"), item(parts, "sni"));
    if (item(parts, "obfs").toLower() == QLatin1String("salamander"))
        putIfNotEmpty(profile, QStringLiteral("xrayObfsPassword"), decodeAgain(item(parts, "obfs-password")));
    putIfNotEmpty(profile, QStringLiteral("xrayPinnedCert"), decodeAgain(item(parts, "pinSHA256")));
    putIfNotEmpty(profile, QStringLiteral("serverName"), parts.name);
    profile.insert(QStringLiteral("primaryDnsServer"), kDefaultDns);
    return true;
}

namespace {

// Members of a server file beyond the connection profile's own fields.
const QStringList kServerFileKeys = {"serverName",   "sshUser",     "sshPort",       "sshPassword",
                                     "awgInstalled", "wgInstalled", "ovpnInstalled", "ipsecInstalled"};

bool isKnownProfileKey(const QString& key)
{
    static const QJsonObject fields = OrvoProto::InterfaceConfig().toJson();
    return fields.contains(key) || kServerFileKeys.contains(key);
}

QJsonObject knownPlaneKeys(const QJsonObject& plane)
{
    QJsonObject kept;
    for (const QString& key : planeKeys()) {
        if (plane.contains(key)) kept.insert(key, plane.value(key));
    }
    return kept;
}

// A link comes from outside: only members this system knows enter a server file.
QJsonObject knownProfileKeys(const QJsonObject& object)
{
    QJsonObject kept;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (isKnownProfileKey(it.key()))
            kept.insert(it.key(), it.value());
        else if ((it.key() == QLatin1String("plane_awg") || it.key() == QLatin1String("plane_wireguard")) &&
                 it.value().isObject())
            kept.insert(it.key(), knownPlaneKeys(it.value().toObject()));
    }
    return kept;
}

} // namespace

bool parseOrvoLink(const QString& link, QJsonObject& profile, QString& error)
{
    const QByteArray packed = QByteArray::fromBase64(link.mid(7).toUtf8(), QByteArray::Base64UrlEncoding);
    const QByteArray json = uncompressBounded(packed, kMaxOrvoPayloadBytes);
    if (json.isEmpty()) return fail(error, "orvo:// payload is not a compressed ORVO config");
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return fail(error, "orvo:// payload is not a JSON config");
    profile = knownProfileKeys(document.object());
    return true;
}
