// Configuration texts that ordinary clients of each protocol take: OpenVPN
// .ovpn, WireGuard/OWG .conf, a vless:// link and an Xray client JSON. They
// only read the profile; missing keys give empty texts or zero numbers.
#pragma once

#include <QJsonObject>
#include <QString>

QString buildNativeOvpn(const QJsonObject& profile);

// With `awgLines` the OWG obfuscation lines are written too.
QString buildNativeWgConf(const QJsonObject& profile, bool awgLines);

// A VLESS Reality link over TCP; `displayName` becomes its fragment.
QString buildVlessLink(const QJsonObject& profile, const QString& displayName);

// A complete Xray client configuration with a local SOCKS inbound, indented.
QString buildXrayJson(const QJsonObject& profile);
