// The xray host's client configuration: one local SOCKS5 inbound, one proxy
// outbound for the server and, for a proxy-only tunnel, statistics, a direct
// outbound and geo rules. Built as JSON objects from the profile, so no
// profile text can change the document's shape. Pure; no side effects.
#pragma once

#include "common/interface-config.h"

#include <QJsonObject>
#include <QString>

class XrayClientConfig
{
public:
    // `serverHost` is the host name or address the endpoint resolution chose.
    static QJsonObject build(const OrvoProto::InterfaceConfig& profile, const QString& serverHost);
    // Compact UTF-8 JSON, keys in ascending order.
    static QString text(const OrvoProto::InterfaceConfig& profile, const QString& serverHost);

    // The outbound's "security": "reality", "tls", or the profile's own word
    // ("none" and the like). An empty TLS word means TLS for Trojan and no TLS
    // for VMess, whose links say "tls" only when they use it.
    static QString security(const OrvoProto::InterfaceConfig& profile);

private:
    static QJsonObject proxyOutbound(const OrvoProto::InterfaceConfig& p, const QString& host);
    static QJsonObject proxySettings(const OrvoProto::InterfaceConfig& p, const QString& protocol,
                                     const QString& host);
    static QJsonObject streamSettings(const OrvoProto::InterfaceConfig& p, const QString& host);
    static QJsonObject hysteriaStream(const OrvoProto::InterfaceConfig& p, const QString& host);
    static QJsonObject routing(const QStringList& categories);
};
