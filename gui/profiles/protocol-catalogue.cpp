#include "gui/profiles/protocol-catalogue.h"

#include "gui/base/text-translation.h"

namespace {

bool flag(const QJsonObject& profile, const char* key)
{
    return profile.value(QLatin1String(key)).toBool();
}

bool has(const QJsonObject& profile, const char* key)
{
    return profile.contains(QLatin1String(key));
}

bool isLinkXray(const QString& xrayProtocol)
{
    return xrayProtocol == QLatin1String("hysteria") || xrayProtocol == QLatin1String("vmess") ||
           xrayProtocol == QLatin1String("trojan") || xrayProtocol == QLatin1String("shadowsocks");
}

} // namespace

QList<ProtocolInfo> protoCatalogue()
{
    return {
        {"awg", "OWG",
         t("A special ORVO protocol based on WireGuard. It delivers high connection speed and stable "
           "operation even in the most challenging network conditions.",
           "Специальный протокол ORVO, основанный на WireGuard. Он обеспечивает высокую скорость "
           "соединения и гарантирует стабильную работу даже в самых сложных условиях.")},
        {"wireguard", "WireGuard",
         t("WireGuard - popular VPN protocol with high performance, high speed and low power consumption.",
           "WireGuard — популярный VPN-протокол с высокой производительностью, высокой скоростью и "
           "низким энергопотреблением.")},
        {"xray", "XRay",
         t("XRay with REALITY masks VPN traffic as web traffic and protects against active probing. It is "
           "highly resistant to detection and offers high speed.",
           "XRay с REALITY маскирует VPN-трафик под веб-трафик. Обладает высокой устойчивостью к "
           "обнаружению и обеспечивает высокую скорость соединения.")},
        {"ipsec", "IPsec",
         t("IKEv2/IPsec — a modern stable protocol, slightly faster than the others, restores the "
           "connection "
           "after signal loss. Built into recent Android and iOS versions.",
           "IKEv2/IPsec — современный стабильный протокол, немного быстрее других, восстанавливает "
           "соединение после потери сигнала. Он имеет встроенную поддержку в последних версиях Android и "
           "iOS.")},
        {"openvpn", "OpenVPN",
         t("The most popular VPN protocol with flexible settings. Has its own security protocol with "
           "SSL/TLS "
           "for key exchange.",
           "OpenVPN — самый популярный VPN-протокол с гибкой настройкой. Имеет собственный протокол "
           "безопасности с SSL/TLS для обмена ключами.")},
    };
}

QString protoTitle(const QString& id)
{
    for (const ProtocolInfo& info : protoCatalogue()) {
        if (info.id == id) return info.title;
    }
    return id;
}

QString protocolOf(const QJsonObject& profile)
{
    const QString protocol = profile.value(QLatin1String("protocol")).toString();
    return protocol.isEmpty() ? QStringLiteral("awg") : protocol;
}

bool isProtocolInstalled(const QJsonObject& profile, const QString& id)
{
    if (id == QLatin1String("awg"))
        return has(profile, "plane_awg") || (has(profile, "privateKey") && has(profile, "Jc"));
    if (id == QLatin1String("wireguard"))
        return has(profile, "plane_wireguard") ||
               (flag(profile, "wgInstalled") && has(profile, "privateKey"));
    if (id == QLatin1String("xray"))
        return (has(profile, "xrayUuid") && has(profile, "xrayPublicKey")) ||
               isLinkXray(profile.value(QLatin1String("xrayProtocol")).toString());
    if (id == QLatin1String("openvpn")) return flag(profile, "ovpnInstalled") && has(profile, "ovpnCaCert");
    if (id == QLatin1String("ipsec")) return flag(profile, "ipsecInstalled") && has(profile, "ipsecUser");
    return false;
}

bool isUdpProfile(const QJsonObject& profile)
{
    const QString id = protocolOf(profile);
    if (id == QLatin1String("awg") || id == QLatin1String("wireguard") || id == QLatin1String("ipsec"))
        return true;
    if (id == QLatin1String("xray"))
        return profile.value(QLatin1String("xrayProtocol")).toString() == QLatin1String("hysteria");
    if (id == QLatin1String("openvpn"))
        return profile.value(QLatin1String("ovpnTransport")).toString() == QLatin1String("udp");
    return false;
}

QString xrayDisplayName(const QJsonObject& profile)
{
    const QString kind = profile.value(QLatin1String("xrayProtocol")).toString().toLower();
    if (kind == QLatin1String("hysteria")) return QStringLiteral("Hysteria2");
    if (kind == QLatin1String("vmess")) return QStringLiteral("VMess");
    if (kind == QLatin1String("trojan")) return QStringLiteral("Trojan");
    if (kind == QLatin1String("shadowsocks")) return QStringLiteral("Shadowsocks");
    const bool reality = !profile.value(QLatin1String("xrayPublicKey")).toString().isEmpty();
    return reality ? QStringLiteral("VLESS · Reality") : QStringLiteral("VLESS");
}
