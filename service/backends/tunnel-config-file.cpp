#include "service/backends/tunnel-config-file.h"

#include "common/sealed-blob.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace OrvoService {

namespace {

using OrvoProto::InterfaceConfig;

constexpr QFileDevice::Permissions kRootOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void putTexts(QJsonObject* o, const InterfaceConfig& c,
              std::initializer_list<QString InterfaceConfig::*> fields,
              std::initializer_list<const char*> keys)
{
    auto key = keys.begin();
    for (auto field : fields)
        o->insert(QLatin1String(*key++), c.*field);
}

void putCommon(QJsonObject* o, const InterfaceConfig& c)
{
    putTexts(
        o, c,
        {&InterfaceConfig::privateKey, &InterfaceConfig::serverPublicKey, &InterfaceConfig::serverPskKey},
        {"privateKey", "serverPublicKey", "serverPskKey"});
    o->insert("serverPort", c.serverPort);
    putTexts(o, c, {&InterfaceConfig::deviceIpv4Address, &InterfaceConfig::deviceIpv6Address},
             {"deviceIpv4Address", "deviceIpv6Address"});
    o->insert("deviceMTU", c.deviceMTU);
    putTexts(o, c,
             {&InterfaceConfig::serverIpv4AddrIn, &InterfaceConfig::serverIpv6AddrIn,
              &InterfaceConfig::serverIpv4Gateway, &InterfaceConfig::serverIpv6Gateway,
              &InterfaceConfig::primaryDnsServer, &InterfaceConfig::secondaryDnsServer,
              &InterfaceConfig::persistentKeepalive},
             {"serverIpv4AddrIn", "serverIpv6AddrIn", "serverIpv4Gateway", "serverIpv6Gateway",
              "primaryDnsServer", "secondaryDnsServer", "persistentKeepalive"});
    o->insert("killSwitchEnabled", c.killSwitchEnabled);
    o->insert("killSwitchDnsExceptions", QJsonArray::fromStringList(c.killSwitchDnsExceptions));
    o->insert("proxyOnly", c.proxyOnly);
    o->insert("fastHandshake", c.fastHandshake);
}

// The Reality transport members that Xray and OpenVPN share.
void putRealityCore(QJsonObject* o, const InterfaceConfig& c)
{
    o->insert("xrayServerAddress", c.xrayServerAddress);
    o->insert("xrayServerPort", c.xrayServerPort);
    putTexts(o, c,
             {&InterfaceConfig::xrayUuid, &InterfaceConfig::xrayFlow, &InterfaceConfig::xraySni,
              &InterfaceConfig::xrayPublicKey, &InterfaceConfig::xrayShortId},
             {"xrayUuid", "xrayFlow", "xraySni", "xrayPublicKey", "xrayShortId"});
}

void putXray(QJsonObject* o, const InterfaceConfig& c)
{
    putRealityCore(o, c);
    o->insert("xraySocksPort", c.xraySocksPort);
    putTexts(o, c,
             {&InterfaceConfig::xrayProtocol, &InterfaceConfig::xrayPassword, &InterfaceConfig::xrayMethod},
             {"xrayProtocol", "xrayPassword", "xrayMethod"});
    o->insert("xrayAlterId", c.xrayAlterId);
    putTexts(o, c,
             {&InterfaceConfig::xrayCipher, &InterfaceConfig::xrayNetwork, &InterfaceConfig::xrayTls,
              &InterfaceConfig::xrayFingerprint, &InterfaceConfig::xrayPath, &InterfaceConfig::xrayHost},
             {"xrayCipher", "xrayNetwork", "xrayTls", "xrayFingerprint", "xrayPath", "xrayHost"});
    o->insert("xrayFragmentEnabled", c.xrayFragmentEnabled);
    putTexts(o, c,
             {&InterfaceConfig::xrayFragmentPackets, &InterfaceConfig::xrayFragmentLength,
              &InterfaceConfig::xrayFragmentDelay, &InterfaceConfig::xrayObfsPassword,
              &InterfaceConfig::xrayPinnedCert, &InterfaceConfig::xrayCongestion,
              &InterfaceConfig::xrayBandwidthUp, &InterfaceConfig::xrayBandwidthDown},
             {"xrayFragmentPackets", "xrayFragmentLength", "xrayFragmentDelay", "xrayObfsPassword",
              "xrayPinnedCert", "xrayCongestion", "xrayBandwidthUp", "xrayBandwidthDown"});
}

void putOpenVpn(QJsonObject* o, const InterfaceConfig& c)
{
    putRealityCore(o, c);
    o->insert("ovpnServerPort", c.ovpnServerPort);
    o->insert("ovpnLocalPort", c.ovpnLocalPort);
    putTexts(o, c,
             {&InterfaceConfig::ovpnTransport, &InterfaceConfig::ovpnCaCert, &InterfaceConfig::ovpnClientCert,
              &InterfaceConfig::ovpnClientKey, &InterfaceConfig::ovpnTaKey},
             {"ovpnTransport", "ovpnCaCert", "ovpnClientCert", "ovpnClientKey", "ovpnTaKey"});
}

void putIpsec(QJsonObject* o, const InterfaceConfig& c)
{
    putTexts(o, c, {&InterfaceConfig::ipsecUser, &InterfaceConfig::ipsecPass, &InterfaceConfig::ipsecCaCert},
             {"ipsecUser", "ipsecPass", "ipsecCaCert"});
}

void putPlainWireGuard(QJsonObject* o)
{
    for (const char* key : {"Jc", "Jmin", "Jmax", "S1", "S2", "S3", "S4"})
        o->insert(QLatin1String(key), 0);
    for (const char* key : {"H1", "H2", "H3", "H4", "header_protection_key"})
        o->insert(QLatin1String(key), QString());
    o->insert("random_trailers", false);
}

void putObfuscation(QJsonObject* o, const InterfaceConfig& c)
{
    const int numbers[] = {c.Jc, c.Jmin, c.Jmax, c.S1, c.S2, c.S3, c.S4};
    const char* numberKeys[] = {"Jc", "Jmin", "Jmax", "S1", "S2", "S3", "S4"};
    for (int i = 0; i < 7; ++i)
        o->insert(QLatin1String(numberKeys[i]), numbers[i]);
    // An empty header range means the message type's own number.
    const QString headers[] = {c.H1, c.H2, c.H3, c.H4};
    for (int i = 0; i < 4; ++i)
        o->insert(QStringLiteral("H%1").arg(i + 1),
                  headers[i].isEmpty() ? QString::number(i + 1) : headers[i]);
    const QString optional[] = {
        c.I1, c.I2, c.I3, c.I4, c.I5, c.header_protection_key, c.content_padding_addition};
    const char* optionalKeys[] = {
        "I1", "I2", "I3", "I4", "I5", "header_protection_key", "content_padding_addition"};
    for (int i = 0; i < 7; ++i) {
        if (!optional[i].isEmpty()) o->insert(QLatin1String(optionalKeys[i]), optional[i]);
    }
    if (c.random_trailers) o->insert("random_trailers", true);
}

void putProtocol(QJsonObject* o, const InterfaceConfig& c)
{
    const QString& p = c.protocol;
    if (p == QLatin1String("xray") || p == QLatin1String("openvpn") || p == QLatin1String("ipsec")) {
        o->insert("protocol", p);
        o->insert("backend", p);
        if (p == QLatin1String("xray")) putXray(o, c);
        if (p == QLatin1String("openvpn")) putOpenVpn(o, c);
        if (p == QLatin1String("ipsec")) putIpsec(o, c);
        return;
    }
    if (p == QLatin1String("wireguard")) {
        o->insert("protocol", p);
        putPlainWireGuard(o);
    } else if (TunnelConfigFile::hasObfuscation(c)) {
        putObfuscation(o, c);
    }
    // Every WireGuard-family profile runs on the in-house engine, obfuscated or not.
    o->insert("backend", "awg");
}

void putSplit(QJsonObject* o, const InterfaceConfig& c)
{
    if (c.splitTunnelMode != 0) {
        o->insert("splitTunnelMode", c.splitTunnelMode);
        o->insert("splitTunnelApps", QJsonArray::fromStringList(c.splitTunnelApps));
    }
    if (c.splitTunnelSitesMode != 0) {
        o->insert("splitTunnelSitesMode", c.splitTunnelSitesMode);
        o->insert("splitTunnelSites", QJsonArray::fromStringList(c.splitTunnelSites));
    }
    if (!c.geoDirectCategories.isEmpty())
        o->insert("geoDirectCategories", QJsonArray::fromStringList(c.geoDirectCategories));
}

// One attempt: the file is created root-only, and an existing one is narrowed
// to root before the secret goes in.
bool writeOnce(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, kRootOnly)) return false;
    if (!out.setPermissions(kRootOnly)) return false;
    const bool whole = out.write(bytes) == bytes.size() && out.flush();
    out.close();
    return whole && out.error() == QFileDevice::NoError;
}

bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

} // namespace

QString TunnelConfigFile::path()
{
    return OrvoPlatform::programDataDir() + QStringLiteral("/tunnel-config.json");
}

bool TunnelConfigFile::hasObfuscation(const InterfaceConfig& c)
{
    if (c.Jc != 0 || c.S1 != 0 || c.S2 != 0 || c.S3 != 0 || c.S4 != 0 || c.random_trailers) return true;
    for (const QString* text : {&c.H1, &c.H2, &c.H3, &c.H4, &c.I1, &c.I2, &c.I3, &c.I4, &c.I5,
                                &c.header_protection_key, &c.content_padding_addition}) {
        if (!text->isEmpty()) return true;
    }
    return false;
}

QJsonObject TunnelConfigFile::build(const InterfaceConfig& profile)
{
    QJsonObject o;
    putCommon(&o, profile);
    putProtocol(&o, profile);
    putSplit(&o, profile);
    return o;
}

bool TunnelConfigFile::write(const QString& file, const InterfaceConfig& profile, QString* error)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QByteArray sealed;
    QString why;
    if (!OrvoProto::sealConfig(QJsonDocument(build(profile)).toJson(QJsonDocument::Indented), &sealed, &why))
        return fail(error, QStringLiteral("seal failed: %1").arg(why));
    if (writeOnce(file, sealed)) return true;
    QFile::remove(file);
    if (writeOnce(file, sealed)) return true;
    QFile::remove(file);
    return fail(error, QStringLiteral("write failed"));
}

bool TunnelConfigFile::read(const QString& file, InterfaceConfig* profile, QString* backend, QString* error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("bad config"));
    const QJsonDocument doc = QJsonDocument::fromJson(OrvoProto::unsealConfig(in.readAll()));
    if (!doc.isObject()) return fail(error, QStringLiteral("bad config"));
    const QJsonObject object = doc.object();
    *backend = object.value(QLatin1String("backend")).toString();
    *profile = InterfaceConfig();
    if (!OrvoProto::parseInterfaceConfig(object, profile, nullptr))
        return fail(error, QStringLiteral("bad config"));
    if (backend->isEmpty()) return fail(error, QStringLiteral("no backend in the config"));
    return true;
}

} // namespace OrvoService
