/*
 * Writes a profile out as the configuration texts other clients read. Each builder takes values
 * through the small readers at the top, which turn missing keys into empty texts or numbers
 * instead of failing, so no builder reports an error. The WireGuard text is put together line by
 * line and leaves out optional settings, the OpenVPN text fills one template, and the link and the
 * Xray JSON share the flow default. Nothing is checked here for completeness; a profile with gaps
 * gives a text with gaps.
 */
#include "gui/profiles/export-texts.h"

#include "common/interface-config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

namespace {

QString text(const QJsonObject& profile, const char* key)
{
    return profile.value(QLatin1String(key)).toString();
}

// A JSON number only; a port stored as text reads as 0.
int number(const QJsonObject& profile, const char* key)
{
    return profile.value(QLatin1String(key)).toInt();
}

int integer(const QJsonObject& profile, const char* key)
{
    return OrvoProto::jsonInt(profile, QLatin1String(key));
}

// A header value as text, or a number as its decimal text; a range gives its lower bound.
QString headerLowerBound(const QJsonObject& profile, const char* key)
{
    const QJsonValue value = profile.value(QLatin1String(key));
    // Goes through qint64 because QString::number() on a double keeps six significant digits:
    // 1234567890 would come out as 1.23457e+09. The wider type also holds values above the int
    // range.
    const QString text = value.isDouble() ? QString::number(qint64(value.toDouble())) : value.toString();
    // "100-200" gives "100"; a text without a dash is returned whole.
    return text.section(QLatin1Char('-'), 0, 0);
}

// A missing or empty flow is exported as the same default that importXray() uses for a missing
// one.
QString xrayFlow(const QJsonObject& profile)
{
    const QString flow = text(profile, "xrayFlow");
    return flow.isEmpty() ? QStringLiteral("xtls-rprx-vision") : flow;
}

// All nine lines are written whether or not the profile has the keys. The H values go through
// headerLowerBound(), so a stored range is reduced to one number.
QString owgLines(const QJsonObject& profile)
{
    QString out;
    for (const char* key : {"Jc", "Jmin", "Jmax", "S1", "S2"})
        out += QStringLiteral("%1 = %2\n").arg(QLatin1String(key), QString::number(integer(profile, key)));
    for (const char* key : {"H1", "H2", "H3", "H4"})
        out += QStringLiteral("%1 = %2\n").arg(QLatin1String(key), headerLowerBound(profile, key));
    return out;
}

// Builds the nesting from the inside out: user, server, then the outbound around them. "users" and
// "vnext" are arrays in this format, so the single user and the single server are each wrapped in
// one.
QJsonObject xrayOutbound(const QJsonObject& profile)
{
    const QJsonObject user{
        {"id", text(profile, "xrayUuid")}, {"encryption", "none"}, {"flow", xrayFlow(profile)}};
    const QJsonObject server{{"address", text(profile, "serverIpv4AddrIn")},
                             {"port", number(profile, "xrayServerPort")},
                             {"users", QJsonArray{user}}};
    const QJsonObject reality{{"serverName", text(profile, "xraySni")},
                              {"fingerprint", "chrome"},
                              {"publicKey", text(profile, "xrayPublicKey")},
                              {"shortId", text(profile, "xrayShortId")}};
    const QJsonObject stream{{"network", "tcp"}, {"security", "reality"}, {"realitySettings", reality}};
    return QJsonObject{{"protocol", "vless"},
                       {"settings", QJsonObject{{"vnext", QJsonArray{server}}}},
                       {"streamSettings", stream}};
}

// An empty value still gets its "=" in a query.
QString queryValue(const QString& value)
{
    // QUrlQuery writes a key with a null value without the "=", and toString() on a missing key
    // returns a null string; the empty, non-null text keeps "sni=" in the link.
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

QString buildNativeOvpn(const QJsonObject& profile)
{
    // Anything other than exactly "udp", including a missing key, is written as tcp, and the port
    // then comes from xrayServerPort.
    const bool udp = text(profile, "ovpnTransport") == QLatin1String("udp");
    const int port = udp ? number(profile, "ovpnServerPort") : number(profile, "xrayServerPort");
    const QString ta = text(profile, "ovpnTaKey").trimmed();
    // The key-direction line belongs to the tls-auth key, so both appear together or not at all.
    const QString tlsAuth =
        ta.isEmpty() ? QString() : QStringLiteral("<tls-auth>\n%1\n</tls-auth>\nkey-direction 1\n").arg(ta);
    // The template supplies the line breaks around each block, which is why the values are trimmed
    // before they go in. %7 follows the last newline directly, so an absent tls-auth block leaves
    // no blank line.
    const QString templ = QStringLiteral("client\ndev ORVO-OVPN\ndev-type tun\nproto %1\nremote %2 %3\n"
                                         "resolv-retry infinite\nnobind\npersist-key\npersist-tun\n"
                                         "remote-cert-tls server\nverify-x509-name orvo-server name\n"
                                         "data-ciphers AES-256-GCM\nauth SHA256\ntun-mtu 1420\nverb 3\n"
                                         "<ca>\n%4\n</ca>\n<cert>\n%5\n</cert>\n<key>\n%6\n</key>\n%7");
    // All seven values go into one arg() call, which fills the places in a single pass, so a "%1"
    // inside a value is not replaced. That overload takes strings only, hence the port is
    // converted first.
    return templ.arg(udp ? QStringLiteral("udp") : QStringLiteral("tcp"), text(profile, "serverIpv4AddrIn"),
                     QString::number(port), text(profile, "ovpnCaCert").trimmed(),
                     text(profile, "ovpnClientCert").trimmed(), text(profile, "ovpnClientKey").trimmed(),
                     tlsAuth);
}

QString buildNativeWgConf(const QJsonObject& profile, bool awgLines)
{
    const QString endpoint = QStringLiteral("%1:%2").arg(text(profile, "serverIpv4AddrIn"),
                                                         QString::number(integer(profile, "serverPort")));
    QString out = QStringLiteral("[Interface]\nPrivateKey = %1\nAddress = %2\n")
                      .arg(text(profile, "privateKey"), text(profile, "deviceIpv4Address"));
    // Optional settings are left out altogether when empty or not above zero, because a line such
    // as "DNS = " with no value would not be a usable setting.
    if (!text(profile, "primaryDnsServer").isEmpty())
        out += QStringLiteral("DNS = %1\n").arg(text(profile, "primaryDnsServer"));
    if (integer(profile, "deviceMTU") > 0)
        out += QStringLiteral("MTU = %1\n").arg(integer(profile, "deviceMTU"));
    // Must come before the [Peer] header below: these are settings of the interface, and a line
    // belongs to the section last opened.
    if (awgLines) out += owgLines(profile);
    out += QStringLiteral("\n[Peer]\nPublicKey = %1\nEndpoint = %2\nAllowedIPs = 0.0.0.0/0\n")
               .arg(text(profile, "serverPublicKey"), endpoint);
    // Still inside [Peer], as is the keepalive line after it.
    if (!text(profile, "serverPskKey").isEmpty())
        out += QStringLiteral("PresharedKey = %1\n").arg(text(profile, "serverPskKey"));
    if (integer(profile, "persistentKeepalive") > 0)
        out += QStringLiteral("PersistentKeepalive = %1\n").arg(integer(profile, "persistentKeepalive"));
    return out;
}

QString buildVlessLink(const QJsonObject& profile, const QString& displayName)
{
    QUrlQuery query;
    const QList<QPair<QString, QString>> items = {{"type", "tcp"},
                                                  {"security", "reality"},
                                                  {"encryption", "none"},
                                                  {"flow", xrayFlow(profile)},
                                                  {"sni", queryValue(text(profile, "xraySni"))},
                                                  {"fp", "chrome"},
                                                  {"pbk", queryValue(text(profile, "xrayPublicKey"))},
                                                  {"sid", queryValue(text(profile, "xrayShortId"))}};
    // setQueryItems() keeps the order of the list, so the same profile gives the same link.
    query.setQueryItems(items);
    QUrl url;
    url.setScheme(QStringLiteral("vless"));
    // DecodedMode takes the text literally, and the encoding happens once, at toString(). A
    // display name "A%20B" set this way becomes "A%2520B" in the link and decodes back to "A%20B".
    url.setUserName(text(profile, "xrayUuid"), QUrl::DecodedMode);
    url.setHost(text(profile, "serverIpv4AddrIn"), QUrl::DecodedMode);
    url.setPort(number(profile, "xrayServerPort"));
    url.setQuery(query);
    url.setFragment(displayName, QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}

QString buildXrayJson(const QJsonObject& profile)
{
    // The SOCKS inbound listens on loopback, so only programs on the same machine can reach it.
    const QJsonObject inbound{{"listen", "127.0.0.1"}, {"port", 10808}, {"protocol", "socks"}};
    const QJsonObject document{{"inbounds", QJsonArray{inbound}},
                               {"outbounds", QJsonArray{xrayOutbound(profile)}}};
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
}
