#include "common/interface-config.h"

#include <QJsonArray>
#include <QJsonValue>

#include <climits>
#include <cmath>
#include <variant>

namespace OrvoProto {

namespace {

// How the parser turns one key's JSON value into its field.
enum class Rule
{
    Text,          // a JSON string, else empty
    TextOr,        // as Text; empty gives the field's default
    Int,           // jsonInt
    IntOr,         // as Int; 0 gives the field's default
    Flag,          // only the JSON value true
    Mtu,           // Int when present and not null, raised to 1280; else 1420
    AppList,       // array of texts, or one comma-separated text
    SiteList,      // array of texts only
    GeoList,       // array of lower-cased country codes, no repeats, checked
    KillSwitch,    // Flag when the key is present; a missing key keeps true
    DnsExceptions, // array of IPv4 addresses, checked
    Header,        // integral number as decimal text, else the header's own number; or Text
    Trailers,      // true for the JSON value true or the exact text "true"
    Transport,     // exactly "udp", else "tcp"
};

using Member = std::variant<QString InterfaceConfig::*, int InterfaceConfig::*, bool InterfaceConfig::*,
                            QStringList InterfaceConfig::*>;

// The parser reads the fields in these passes, each followed by its checks.
enum class Pass
{
    Main,       // everything up to the split settings, then the sites checks
    Geo,        // the country codes, then the application checks
    KillSwitch, // kill switch and proxy flags, the DNS exceptions
    Obfuscation,
};

struct Field
{
    const char* key;
    Rule rule;
    Member member;
    Pass pass;
    FieldGroup group;
};

#define ORVO_FIELD(name, rule, pass, group)                                                                  \
    Field                                                                                                    \
    {                                                                                                        \
#name, Rule::rule, &InterfaceConfig::name, Pass::pass, FieldGroup::group                             \
    }

// The one list of the profile's keys, in declaration order; toJson writes in this order.
const Field kFields[] = {
    ORVO_FIELD(attempt, Int, Main, Request),
    ORVO_FIELD(fastHandshake, Int, Main, Common),
    ORVO_FIELD(privateKey, Text, Main, Common),
    ORVO_FIELD(serverPublicKey, Text, Main, Common),
    ORVO_FIELD(serverPort, Int, Main, Common),
    ORVO_FIELD(serverPskKey, Text, Main, Common),
    ORVO_FIELD(deviceMTU, Mtu, Main, Common),
    ORVO_FIELD(persistentKeepalive, Text, Main, Common),
    ORVO_FIELD(deviceIpv4Address, Text, Main, Common),
    ORVO_FIELD(deviceIpv6Address, Text, Main, Common),
    ORVO_FIELD(serverIpv4AddrIn, Text, Main, Common),
    ORVO_FIELD(serverIpv6AddrIn, Text, Main, Common),
    ORVO_FIELD(serverIpv4Gateway, Text, Main, Common),
    ORVO_FIELD(serverIpv6Gateway, Text, Main, Common),
    ORVO_FIELD(primaryDnsServer, Text, Main, Common),
    ORVO_FIELD(secondaryDnsServer, Text, Main, Common),
    ORVO_FIELD(splitTunnelMode, Int, Main, SplitApps),
    ORVO_FIELD(splitTunnelApps, AppList, Main, SplitApps),
    ORVO_FIELD(splitTunnelSitesMode, Int, Main, SplitSites),
    ORVO_FIELD(splitTunnelSites, SiteList, Main, SplitSites),
    ORVO_FIELD(geoDirectCategories, GeoList, Geo, Geo),
    ORVO_FIELD(killSwitchEnabled, KillSwitch, KillSwitch, Common),
    ORVO_FIELD(killSwitchDnsExceptions, DnsExceptions, KillSwitch, Common),
    ORVO_FIELD(proxyOnly, Flag, KillSwitch, Common),
    ORVO_FIELD(protocol, Text, Main, Protocol),
    ORVO_FIELD(xrayServerAddress, Text, Main, Reality),
    ORVO_FIELD(xrayServerPort, IntOr, Main, Reality),
    ORVO_FIELD(xrayUuid, Text, Main, Reality),
    ORVO_FIELD(xrayFlow, TextOr, Main, Reality),
    ORVO_FIELD(xraySni, Text, Main, Reality),
    ORVO_FIELD(xrayPublicKey, Text, Main, Reality),
    ORVO_FIELD(xrayShortId, Text, Main, Reality),
    ORVO_FIELD(xraySocksPort, IntOr, Main, Xray),
    ORVO_FIELD(xrayProtocol, TextOr, Main, Xray),
    ORVO_FIELD(xrayPassword, Text, Main, Xray),
    ORVO_FIELD(xrayMethod, Text, Main, Xray),
    ORVO_FIELD(xrayAlterId, Int, Main, Xray),
    ORVO_FIELD(xrayCipher, TextOr, Main, Xray),
    ORVO_FIELD(xrayNetwork, TextOr, Main, Xray),
    ORVO_FIELD(xrayTls, Text, Main, Xray),
    ORVO_FIELD(xrayFingerprint, Text, Main, Xray),
    ORVO_FIELD(xrayPath, Text, Main, Xray),
    ORVO_FIELD(xrayHost, Text, Main, Xray),
    ORVO_FIELD(xrayFragmentEnabled, Flag, Main, Xray),
    ORVO_FIELD(xrayFragmentPackets, TextOr, Main, Xray),
    ORVO_FIELD(xrayFragmentLength, TextOr, Main, Xray),
    ORVO_FIELD(xrayFragmentDelay, TextOr, Main, Xray),
    ORVO_FIELD(xrayObfsPassword, Text, Main, Xray),
    ORVO_FIELD(xrayPinnedCert, Text, Main, Xray),
    ORVO_FIELD(xrayCongestion, TextOr, Main, Xray),
    ORVO_FIELD(xrayBandwidthUp, TextOr, Main, Xray),
    ORVO_FIELD(xrayBandwidthDown, TextOr, Main, Xray),
    ORVO_FIELD(ovpnServerPort, IntOr, Main, OpenVpn),
    ORVO_FIELD(ovpnLocalPort, IntOr, Main, OpenVpn),
    ORVO_FIELD(ovpnTransport, Transport, Main, OpenVpn),
    ORVO_FIELD(ovpnCaCert, Text, Main, OpenVpn),
    ORVO_FIELD(ovpnClientCert, Text, Main, OpenVpn),
    ORVO_FIELD(ovpnClientKey, Text, Main, OpenVpn),
    ORVO_FIELD(ovpnTaKey, Text, Main, OpenVpn),
    ORVO_FIELD(ipsecUser, Text, Main, Ipsec),
    ORVO_FIELD(ipsecPass, Text, Main, Ipsec),
    ORVO_FIELD(ipsecCaCert, Text, Main, Ipsec),
    ORVO_FIELD(Jc, Int, Obfuscation, Sizes),
    ORVO_FIELD(Jmin, Int, Obfuscation, Sizes),
    ORVO_FIELD(Jmax, Int, Obfuscation, Sizes),
    ORVO_FIELD(S1, Int, Obfuscation, Sizes),
    ORVO_FIELD(S2, Int, Obfuscation, Sizes),
    ORVO_FIELD(S3, Int, Obfuscation, Sizes),
    ORVO_FIELD(S4, Int, Obfuscation, Sizes),
    ORVO_FIELD(H1, Header, Obfuscation, Headers),
    ORVO_FIELD(H2, Header, Obfuscation, Headers),
    ORVO_FIELD(H3, Header, Obfuscation, Headers),
    ORVO_FIELD(H4, Header, Obfuscation, Headers),
    ORVO_FIELD(I1, Text, Obfuscation, Extras),
    ORVO_FIELD(I2, Text, Obfuscation, Extras),
    ORVO_FIELD(I3, Text, Obfuscation, Extras),
    ORVO_FIELD(I4, Text, Obfuscation, Extras),
    ORVO_FIELD(I5, Text, Obfuscation, Extras),
    ORVO_FIELD(header_protection_key, Text, Obfuscation, HeaderKey),
    ORVO_FIELD(random_trailers, Trailers, Obfuscation, Trailers),
    ORVO_FIELD(content_padding_addition, Text, Obfuscation, Extras),
};

#undef ORVO_FIELD

static_assert(std::size(kFields) == 81, "the profile has 81 fields");

QString textOf(const QJsonValue& v)
{
    return v.isString() ? v.toString() : QString();
}

int intOf(const QJsonValue& v)
{
    if (v.isDouble()) {
        const double d = std::trunc(v.toDouble());
        if (d < double(INT_MIN) || d > double(INT_MAX)) return INT_MIN;
        return int(d);
    }
    bool ok = false;
    const int n = textOf(v).toInt(&ok, 10);
    return ok ? n : 0;
}

} // namespace

bool isIpv4(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3) return false;
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        }
        if (part.toInt() > 255) return false;
    }
    return true;
}

namespace {

bool isCountryCode(const QString& code)
{
    for (QChar c : code) {
        if (!c.isDigit() && !c.isLower() && c != QLatin1Char('-')) return false;
    }
    return true;
}

void appendTrimmed(QStringList* list, const QString& text)
{
    const QString t = text.trimmed();
    if (!t.isEmpty()) list->append(t);
}

bool fail(QString* error, const QString& message)
{
    if (error) *error = message;
    return false;
}

bool readList(const Field& f, const QJsonValue& v, QStringList* list, QString* error)
{
    if (f.rule == Rule::AppList && v.isString()) {
        for (const QString& part : v.toString().split(QLatin1Char(',')))
            appendTrimmed(list, part);
        return true;
    }
    if (!v.isArray()) return true;
    for (const QJsonValue& item : v.toArray()) {
        const QString t = textOf(item).trimmed();
        if (t.isEmpty()) continue;
        if (f.rule == Rule::GeoList) {
            const QString code = t.toLower();
            if (!isCountryCode(code))
                return fail(
                    error,
                    QStringLiteral("geoDirectCategories code must be lowercase [a-z0-9-]: %1").arg(code));
            if (!list->contains(code)) list->append(code);
        } else if (f.rule == Rule::DnsExceptions) {
            if (!isIpv4(t))
                return fail(error,
                            QStringLiteral("killSwitchDnsExceptions: '%1' is not an IPv4 address").arg(t));
            list->append(t);
        } else {
            list->append(t);
        }
    }
    return true;
}

QString readText(const Field& f, const QJsonValue& v)
{
    static const InterfaceConfig defaults;
    switch (f.rule) {
    case Rule::TextOr: {
        const QString t = textOf(v);
        return t.isEmpty() ? defaults.*std::get<QString InterfaceConfig::*>(f.member) : t;
    }
    case Rule::Header:
        if (v.isDouble()) {
            const double d = v.toDouble();
            if (d == std::trunc(d) && d >= double(INT_MIN) && d <= double(INT_MAX))
                return QString::number(qint64(d));
            return QString(QLatin1Char(f.key[1]));
        }
        return textOf(v);
    case Rule::Transport:
        return textOf(v) == QLatin1String("udp") ? QStringLiteral("udp") : QStringLiteral("tcp");
    default:
        return textOf(v);
    }
}

int readInt(const Field& f, const QJsonObject& json)
{
    static const InterfaceConfig defaults;
    const QJsonValue v = json.value(QLatin1String(f.key));
    if (f.rule == Rule::Mtu) {
        if (v.isUndefined() || v.isNull()) return defaults.deviceMTU;
        return qMax(intOf(v), 1280);
    }
    const int n = intOf(v);
    if (f.rule == Rule::IntOr && n == 0) return defaults.*std::get<int InterfaceConfig::*>(f.member);
    return n;
}

bool readField(const QJsonObject& json, const Field& f, InterfaceConfig* c, QString* error)
{
    const QLatin1String key(f.key);
    const QJsonValue v = json.value(key);
    if (auto m = std::get_if<QString InterfaceConfig::*>(&f.member)) {
        c->** m = readText(f, v);
    } else if (auto m = std::get_if<int InterfaceConfig::*>(&f.member)) {
        c->** m = readInt(f, json);
    } else if (auto m = std::get_if<bool InterfaceConfig::*>(&f.member)) {
        if (f.rule == Rule::KillSwitch && !json.contains(key)) return true;
        const bool trailerText = f.rule == Rule::Trailers && textOf(v) == QLatin1String("true");
        c->** m = (v.isBool() && v.toBool()) || trailerText;
    } else {
        return readList(f, v, &(c->*std::get<QStringList InterfaceConfig::*>(f.member)), error);
    }
    return true;
}

// Reads every field of one pass; false at the first that fails its check.
bool readPass(const QJsonObject& json, Pass pass, InterfaceConfig* c, QString* error)
{
    for (const Field& f : kFields) {
        if (f.pass == pass && !readField(json, f, c, error)) return false;
    }
    return true;
}

bool portInRange(int port)
{
    return port >= 1 && port <= 65535;
}

struct HeaderRange
{
    quint32 low = 0;
    quint32 high = 0;
};

bool parseHeaderRange(const QString& text, int n, HeaderRange* range)
{
    if (text.isEmpty()) {
        range->low = range->high = quint32(n);
        return true;
    }
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() > 2) return false;
    quint64 bounds[2] = {0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        bounds[i] = parts[i].toULongLong(&ok, 10);
        if (!ok || bounds[i] > 0xFFFFFFFFull) return false;
    }
    if (parts.size() == 1) bounds[1] = bounds[0];
    if (bounds[1] < bounds[0]) return false;
    range->low = quint32(bounds[0]);
    range->high = quint32(bounds[1]);
    return true;
}

bool validateXray(const InterfaceConfig& c, QString* error)
{
    if (c.xrayServerAddress.isEmpty() && c.serverIpv4AddrIn.isEmpty() && c.serverIpv6AddrIn.isEmpty())
        return fail(error, QStringLiteral("xray server address is required"));
    if (!portInRange(c.xrayServerPort)) return fail(error, QStringLiteral("xrayServerPort is out of range"));
    if (!portInRange(c.xraySocksPort)) return fail(error, QStringLiteral("xraySocksPort is out of range"));
    const QString proto = c.xrayProtocol.isEmpty() ? QStringLiteral("vless") : c.xrayProtocol;
    if (proto == QLatin1String("hysteria")) {
        if (c.xrayPassword.isEmpty())
            return fail(error, QStringLiteral("hysteria auth (xrayPassword) is required"));
    } else if (proto == QLatin1String("trojan") || proto == QLatin1String("shadowsocks")) {
        if (c.xrayPassword.isEmpty()) return fail(error, QStringLiteral("xrayPassword is required"));
    } else if (proto == QLatin1String("vmess")) {
        if (c.xrayUuid.isEmpty()) return fail(error, QStringLiteral("xrayUuid is required for vmess"));
    } else {
        if (c.xrayUuid.isEmpty()) return fail(error, QStringLiteral("xrayUuid is required"));
        if (!c.xrayPublicKey.isEmpty() && c.xraySni.isEmpty())
            return fail(error, QStringLiteral("xraySni is required for Reality"));
    }
    return true;
}

bool validateOpenVpn(const InterfaceConfig& c, QString* error)
{
    if (c.serverIpv4AddrIn.isEmpty() && c.serverIpv6AddrIn.isEmpty() && c.xrayServerAddress.isEmpty())
        return fail(error, QStringLiteral("openvpn server address is required"));
    // Plain UDP OpenVPN goes straight to the server: the Reality fields only
    // matter when it rides inside the Reality TCP transport.
    if (c.ovpnTransport != QLatin1String("udp")) {
        if (!portInRange(c.xrayServerPort))
            return fail(error, QStringLiteral("xrayServerPort (Reality transport) is out of range"));
        if (c.xrayUuid.isEmpty())
            return fail(error, QStringLiteral("xrayUuid is required for the Reality transport"));
        if (c.xraySni.isEmpty() || c.xrayPublicKey.isEmpty())
            return fail(error, QStringLiteral("xraySni and xrayPublicKey are required for Reality"));
    }
    if (!portInRange(c.ovpnServerPort)) return fail(error, QStringLiteral("ovpnServerPort is out of range"));
    if (!portInRange(c.ovpnLocalPort)) return fail(error, QStringLiteral("ovpnLocalPort is out of range"));
    if (c.ovpnCaCert.isEmpty() || c.ovpnClientCert.isEmpty() || c.ovpnClientKey.isEmpty())
        return fail(error, QStringLiteral("ovpnCaCert/ovpnClientCert/ovpnClientKey are required"));
    return true;
}

bool validateIpsec(const InterfaceConfig& c, QString* error)
{
    if (c.serverIpv4AddrIn.isEmpty() && c.serverIpv6AddrIn.isEmpty())
        return fail(error, QStringLiteral("ipsec server address is required"));
    if (c.ipsecUser.isEmpty() || c.ipsecPass.isEmpty())
        return fail(error, QStringLiteral("ipsecUser and ipsecPass are required"));
    return true;
}

bool validateHeaders(const InterfaceConfig& c, QString* error)
{
    const QString* texts[4] = {&c.H1, &c.H2, &c.H3, &c.H4};
    HeaderRange ranges[4];
    for (int i = 0; i < 4; ++i) {
        if (!parseHeaderRange(*texts[i], i + 1, &ranges[i]))
            return fail(error, QStringLiteral("H%1 is not a valid range").arg(i + 1));
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            if (ranges[i].low <= ranges[j].high && ranges[j].low <= ranges[i].high)
                return fail(error, QStringLiteral("H1..H4 ranges must not overlap"));
        }
    }
    return true;
}

bool validateWireGuard(const InterfaceConfig& c, QString* error)
{
    if (c.privateKey.isEmpty()) return fail(error, QStringLiteral("privateKey is required"));
    if (c.serverPublicKey.isEmpty()) return fail(error, QStringLiteral("serverPublicKey is required"));
    if (!portInRange(c.serverPort)) return fail(error, QStringLiteral("serverPort is out of range"));
    if (c.deviceIpv4Address.isEmpty() && c.deviceIpv6Address.isEmpty())
        return fail(error, QStringLiteral("at least one device address is required"));
    if (c.serverIpv4AddrIn.isEmpty() && c.serverIpv6AddrIn.isEmpty())
        return fail(error, QStringLiteral("at least one server address is required"));
    if (c.Jc < 0 || c.Jc > 128) return fail(error, QStringLiteral("Jc is out of range (0..128)"));
    if (c.Jmin < 0 || c.Jmin > 1280 || c.Jmax < 0 || c.Jmax > 1280)
        return fail(error, QStringLiteral("Jmin/Jmax are out of range (0..1280)"));
    if (c.Jc > 0 && c.Jmax < c.Jmin) return fail(error, QStringLiteral("Jmin must not exceed Jmax"));
    const int sizes[4] = {c.S1, c.S2, c.S3, c.S4};
    for (int s : sizes) {
        if (s < 0 || s > 4000) return fail(error, QStringLiteral("S1..S4 are out of range (0..4000)"));
    }
    if (!validateHeaders(c, error)) return false;
    if (!c.header_protection_key.isEmpty()) {
        for (int i = 0; i < 4; ++i) {
            if (sizes[i] < 12)
                return fail(error, QStringLiteral("S%1 must be >= 12 to use header protection").arg(i + 1));
        }
    }
    return true;
}

} // namespace

int jsonInt(const QJsonObject& json, const QString& key)
{
    return intOf(json.value(key));
}

bool InterfaceConfig::validate(QString* error) const
{
    if (protocol == QLatin1String("xray")) return validateXray(*this, error);
    if (protocol == QLatin1String("openvpn")) return validateOpenVpn(*this, error);
    if (protocol == QLatin1String("ipsec")) return validateIpsec(*this, error);
    return validateWireGuard(*this, error);
}

QList<ProfileField> InterfaceConfig::fields() const
{
    QList<ProfileField> out;
    out.reserve(qsizetype(std::size(kFields)));
    for (const Field& f : kFields) {
        std::visit(
            [&](auto member) {
                if constexpr (std::is_same_v<decltype(member), QStringList InterfaceConfig::*>)
                    out.append({QLatin1String(f.key), f.group, QJsonArray::fromStringList(this->*member)});
                else
                    out.append({QLatin1String(f.key), f.group, QJsonValue(this->*member)});
            },
            f.member);
    }
    return out;
}

QJsonObject InterfaceConfig::toJson() const
{
    QJsonObject json;
    for (const ProfileField& f : fields())
        json.insert(f.key, f.value);
    return json;
}

bool parseInterfaceConfig(const QJsonObject& json, InterfaceConfig* c, QString* error)
{
    if (!readPass(json, Pass::Main, c, error)) return false;

    if (c->splitTunnelSitesMode < 0 || c->splitTunnelSitesMode > 2)
        return fail(error, QStringLiteral("splitTunnelSitesMode must be 0, 1 or 2"));
    if (c->splitTunnelSitesMode != 0 && c->splitTunnelSites.isEmpty())
        return fail(error, QStringLiteral("splitTunnelSitesMode is set but splitTunnelSites is empty"));

    if (!readPass(json, Pass::Geo, c, error)) return false;

    if (c->splitTunnelMode != 0 && c->splitTunnelApps.isEmpty())
        return fail(error, QStringLiteral("splitTunnelMode is set but splitTunnelApps is empty"));
    if (c->splitTunnelMode < 0 || c->splitTunnelMode > 2)
        return fail(error, QStringLiteral("splitTunnelMode must be 0, 1 or 2"));

    if (!readPass(json, Pass::KillSwitch, c, error)) return false;
    if (!readPass(json, Pass::Obfuscation, c, error)) return false;

    return c->validate(error);
}

} // namespace OrvoProto
