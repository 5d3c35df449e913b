#include "service/backends/xray-client-config.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString protocolOf(const OrvoProto::InterfaceConfig& p)
{
    for (const char* known : {"vmess", "trojan", "shadowsocks", "hysteria"})
        if (p.xrayProtocol == QLatin1String(known)) return p.xrayProtocol;
    return QStringLiteral("vless"); // also for an empty protocol
}

QString orElse(const QString& value, const QString& fallback)
{
    return value.isEmpty() ? fallback : value;
}

QJsonArray oneServer(QJsonObject server, const QString& host, int port)
{
    server.insert("address", host);
    server.insert("port", port);
    return QJsonArray{server};
}

QJsonObject realitySettings(const OrvoProto::InterfaceConfig& p, const QString& fingerprint)
{
    return {{"serverName", p.xraySni},
            {"fingerprint", fingerprint},
            {"publicKey", p.xrayPublicKey},
            {"shortId", p.xrayShortId}};
}

} // namespace

QString XrayClientConfig::security(const OrvoProto::InterfaceConfig& p)
{
    const QString protocol = protocolOf(p);
    if (protocol == QLatin1String("vless"))
        return p.xrayPublicKey.isEmpty() ? QStringLiteral("tls") : QStringLiteral("reality");
    if (protocol == QLatin1String("vmess")) return orElse(p.xrayTls, QStringLiteral("none"));
    return orElse(p.xrayTls, QStringLiteral("tls"));
}

QJsonObject XrayClientConfig::proxySettings(const OrvoProto::InterfaceConfig& p, const QString& protocol,
                                            const QString& host)
{
    const int port = p.xrayServerPort;
    if (protocol == QLatin1String("vmess")) {
        const QJsonObject user{{"id", p.xrayUuid},
                               {"alterId", p.xrayAlterId},
                               {"security", orElse(p.xrayCipher, QStringLiteral("auto"))}};
        return {{"vnext", oneServer({{"users", QJsonArray{user}}}, host, port)}};
    }
    if (protocol == QLatin1String("trojan"))
        return {{"servers", oneServer({{"password", p.xrayPassword}}, host, port)}};
    if (protocol == QLatin1String("shadowsocks"))
        return {{"servers", oneServer({{"method", p.xrayMethod}, {"password", p.xrayPassword}}, host, port)}};
    if (protocol == QLatin1String("hysteria")) return {{"version", 2}, {"address", host}, {"port", port}};
    const QJsonObject user{{"id", p.xrayUuid}, {"flow", p.xrayFlow}, {"encryption", "none"}};
    return {{"vnext", oneServer({{"users", QJsonArray{user}}}, host, port)}};
}

QJsonObject XrayClientConfig::hysteriaStream(const OrvoProto::InterfaceConfig& p, const QString& host)
{
    QJsonObject tls{{"serverName", orElse(p.xraySni, host)}, {"alpn", QJsonArray{"h3"}}};
    if (!p.xrayPinnedCert.isEmpty()) tls.insert("pinnedPeerCertSha256", p.xrayPinnedCert);
    QJsonObject mask{{"quicParams", QJsonObject{{"congestion", p.xrayCongestion},
                                                {"brutalUp", p.xrayBandwidthUp},
                                                {"brutalDown", p.xrayBandwidthDown}}}};
    if (!p.xrayObfsPassword.isEmpty()) {
        const QJsonObject salamander{{"type", "salamander"},
                                     {"settings", QJsonObject{{"password", p.xrayObfsPassword}}}};
        mask.insert("udp", QJsonArray{salamander});
    }
    return {{"network", "hysteria"},
            {"security", "tls"},
            {"tlsSettings", tls},
            {"hysteriaSettings", QJsonObject{{"version", 2}, {"auth", p.xrayPassword}}},
            {"finalmask", mask}};
}

QJsonObject XrayClientConfig::streamSettings(const OrvoProto::InterfaceConfig& p, const QString& host)
{
    const QString network = orElse(p.xrayNetwork, QStringLiteral("tcp"));
    const QString sec = security(p);
    QJsonObject stream{{"network", network}, {"security", sec}};
    if (sec == QLatin1String("tls")) {
        QJsonObject tls{{"serverName", orElse(p.xraySni, host)}};
        if (!p.xrayFingerprint.isEmpty()) tls.insert("fingerprint", p.xrayFingerprint);
        stream.insert("tlsSettings", tls);
    } else if (sec == QLatin1String("reality")) {
        // The VLESS key rule always speaks as Chrome; a "reality" TLS word keeps the profile's print.
        const bool byKey = protocolOf(p) == QLatin1String("vless");
        stream.insert("realitySettings",
                      realitySettings(p, byKey ? QStringLiteral("chrome")
                                               : orElse(p.xrayFingerprint, QStringLiteral("chrome"))));
    }
    if (network == QLatin1String("ws")) {
        QJsonObject ws{{"path", p.xrayPath}};
        if (!p.xrayHost.isEmpty()) ws.insert("headers", QJsonObject{{"Host", p.xrayHost}});
        stream.insert("wsSettings", ws);
    }
    if (p.xrayFragmentEnabled) {
        const QJsonObject fragment{{"type", "fragment"},
                                   {"settings", QJsonObject{{"packets", p.xrayFragmentPackets},
                                                            {"length", p.xrayFragmentLength},
                                                            {"delay", p.xrayFragmentDelay}}}};
        stream.insert("finalmask", QJsonObject{{"tcp", QJsonArray{fragment}}});
    }
    return stream;
}

QJsonObject XrayClientConfig::proxyOutbound(const OrvoProto::InterfaceConfig& p, const QString& host)
{
    const QString protocol = protocolOf(p);
    QJsonObject out{{"protocol", protocol}, {"settings", proxySettings(p, protocol, host)}};
    if (protocol == QLatin1String("hysteria"))
        out.insert("streamSettings", hysteriaStream(p, host));
    else if (protocol != QLatin1String("shadowsocks"))
        out.insert("streamSettings", streamSettings(p, host));
    if (p.proxyOnly) out.insert("tag", "proxy");
    return out;
}

QJsonObject XrayClientConfig::routing(const QStringList& categories)
{
    auto direct = [](const char* key, const QJsonArray& values) {
        return QJsonObject{{"type", "field"}, {"outboundTag", "direct"}, {key, values}};
    };
    QJsonArray domains, ips;
    for (const QString& c : categories) {
        if (c == QLatin1String("ru")) domains.append("geosite:category-ru");
        if (c == QLatin1String("cn")) domains.append("geosite:cn");
        ips.append(QStringLiteral("geoip:%1").arg(c));
    }
    QJsonArray rules{direct("ip", QJsonArray{"geoip:private"})};
    if (!domains.isEmpty()) rules.append(direct("domain", domains));
    rules.append(direct("ip", ips));
    return {{"domainStrategy", "IPIfNonMatch"}, {"rules", rules}};
}

QJsonObject XrayClientConfig::build(const OrvoProto::InterfaceConfig& p, const QString& serverHost)
{
    const QJsonObject inbound{{"listen", "127.0.0.1"},
                              {"port", p.xraySocksPort},
                              {"protocol", "socks"},
                              {"settings", QJsonObject{{"udp", true}}}};
    QJsonArray outbounds{proxyOutbound(p, serverHost)};
    QJsonObject config{{"log", QJsonObject{{"loglevel", "warning"}}}, {"inbounds", QJsonArray{inbound}}};
    if (p.proxyOnly) {
        config.insert("stats", QJsonObject{});
        config.insert("policy", QJsonObject{{"system", QJsonObject{{"statsOutboundUplink", true},
                                                                   {"statsOutboundDownlink", true}}}});
        if (!p.geoDirectCategories.isEmpty()) {
            outbounds.append(QJsonObject{{"protocol", "freedom"}, {"tag", "direct"}});
            config.insert("routing", routing(p.geoDirectCategories));
        }
    }
    config.insert("outbounds", outbounds);
    return config;
}

QString XrayClientConfig::text(const OrvoProto::InterfaceConfig& p, const QString& serverHost)
{
    return QString::fromUtf8(QJsonDocument(build(p, serverHost)).toJson(QJsonDocument::Compact));
}
