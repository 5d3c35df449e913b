// The connection profile: everything a backend needs to bring up one tunnel,
// carried as one flat JSON object whose keys are the field names.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

namespace OrvoProto {

// What a field is to the writers of the profile: the tunnel configuration
// file writes each group only for the protocols that use it.
enum class FieldGroup
{
    Request,    // attempt: one request's number, never stored
    Common,     // written for every profile
    Protocol,   // protocol
    Reality,    // the Reality transport members Xray and OpenVPN share
    Xray,       // the rest of Xray's
    OpenVpn,    // ovpn...
    Ipsec,      // ipsec...
    Sizes,      // Jc, Jmin, Jmax, S1..S4
    Headers,    // H1..H4
    HeaderKey,  // header_protection_key
    Extras,     // I1..I5, content_padding_addition
    Trailers,   // random_trailers
    SplitApps,  // splitTunnelMode, splitTunnelApps
    SplitSites, // splitTunnelSitesMode, splitTunnelSites
    Geo,        // geoDirectCategories
};

// One field of a profile as its writers see it.
struct ProfileField
{
    QLatin1String key;
    FieldGroup group;
    QJsonValue value; // number, bool, text or array of texts
};

struct InterfaceConfig
{
    int attempt = 0;
    int fastHandshake = 0;
    QString privateKey;
    QString serverPublicKey;
    int serverPort = 0;
    QString serverPskKey;
    int deviceMTU = 1420;
    QString persistentKeepalive;
    QString deviceIpv4Address;
    QString deviceIpv6Address;
    QString serverIpv4AddrIn;
    QString serverIpv6AddrIn;
    QString serverIpv4Gateway;
    QString serverIpv6Gateway;
    QString primaryDnsServer;
    QString secondaryDnsServer;
    int splitTunnelMode = 0; // 0 off, 1 listed apps bypass, 2 only listed apps use the tunnel
    QStringList splitTunnelApps;
    int splitTunnelSitesMode = 0; // 0 off, 1 listed sites bypass, 2 only listed sites use the tunnel
    QStringList splitTunnelSites;
    QStringList geoDirectCategories;
    bool killSwitchEnabled = true;
    QStringList killSwitchDnsExceptions;
    bool proxyOnly = false;
    QString protocol; // empty: the WireGuard family (OWG)
    QString xrayServerAddress;
    int xrayServerPort = 443;
    QString xrayUuid;
    QString xrayFlow = QStringLiteral("xtls-rprx-vision");
    QString xraySni;
    QString xrayPublicKey;
    QString xrayShortId;
    int xraySocksPort = 10808;
    QString xrayProtocol = QStringLiteral("vless");
    QString xrayPassword;
    QString xrayMethod;
    int xrayAlterId = 0;
    QString xrayCipher = QStringLiteral("auto");
    QString xrayNetwork = QStringLiteral("tcp");
    QString xrayTls;
    QString xrayFingerprint;
    QString xrayPath;
    QString xrayHost;
    bool xrayFragmentEnabled = false;
    QString xrayFragmentPackets = QStringLiteral("tlshello");
    QString xrayFragmentLength = QStringLiteral("100-200");
    QString xrayFragmentDelay = QStringLiteral("10-20");
    QString xrayObfsPassword;
    QString xrayPinnedCert;
    QString xrayCongestion = QStringLiteral("brutal");
    QString xrayBandwidthUp = QStringLiteral("100 mbps");
    QString xrayBandwidthDown = QStringLiteral("100 mbps");
    int ovpnServerPort = 1194;
    int ovpnLocalPort = 51195;
    QString ovpnTransport = QStringLiteral("tcp"); // "udp": straight to the server; "tcp": inside Reality
    QString ovpnCaCert;
    QString ovpnClientCert;
    QString ovpnClientKey;
    QString ovpnTaKey;
    QString ipsecUser;
    QString ipsecPass;
    QString ipsecCaCert;
    int Jc = 0;
    int Jmin = 0;
    int Jmax = 0;
    int S1 = 0;
    int S2 = 0;
    int S3 = 0;
    int S4 = 0;
    QString H1;
    QString H2;
    QString H3;
    QString H4;
    QString I1;
    QString I2;
    QString I3;
    QString I4;
    QString I5;
    QString header_protection_key;
    bool random_trailers = false;
    QString content_padding_addition;

    // The protocol rules; the first failing one fills `error`.
    bool validate(QString* error) const;

    // Every field in declaration order with its key, group and JSON value.
    QList<ProfileField> fields() const;
    // The flat JSON object of every field, keyed by field name.
    QJsonObject toJson() const;

    bool operator==(const InterfaceConfig&) const = default;
};

// Fills a freshly default-constructed `config` from `json`, then validates it.
// Returns false at the first failing check with its message in `error`; the
// record is then not to be used.
bool parseInterfaceConfig(const QJsonObject& json, InterfaceConfig* config, QString* error);

// Four dotted decimal parts of 0..255; nothing else counts as an IPv4 address.
// The kill-switch DNS exceptions are checked with it, here and where they are typed.
bool isIpv4(const QString& text);

// The integer read rule for one key: numbers truncate toward zero (out of int
// range gives INT_MIN), anything else is read as text in base 10, else 0.
int jsonInt(const QJsonObject& json, const QString& key);

} // namespace OrvoProto
