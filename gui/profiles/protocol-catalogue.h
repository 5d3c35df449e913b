// The five protocol ids, their catalogue, and what a profile says about its
// own protocol. Ids are compared case-sensitively everywhere.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

struct ProtocolInfo
{
    QString id;
    QString title;
    QString description; // in the interface language
};

// awg, wireguard, xray, ipsec, openvpn: every list of protocols uses this order.
QList<ProtocolInfo> protoCatalogue();

// The catalogue title of `id`, or `id` itself when it is no catalogue id.
QString protoTitle(const QString& id);

// The profile's "protocol", "awg" when absent or empty.
QString protocolOf(const QJsonObject& profile);

// Whether the profile holds a usable client profile for `id`.
bool isProtocolInstalled(const QJsonObject& profile, const QString& id);

bool isUdpProfile(const QJsonObject& profile);

// "VLESS", "VLESS · Reality", "Hysteria2", "VMess", "Trojan" or "Shadowsocks".
QString xrayDisplayName(const QJsonObject& profile);
