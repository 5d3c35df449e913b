#include "gui/profiles/protocol-planes.h"

#include "gui/profiles/json-helpers.h"

namespace {

bool isPlaneId(const QString& id)
{
    return id == QLatin1String("awg") || id == QLatin1String("wireguard");
}

QString snapshotKey(const QString& id)
{
    return QStringLiteral("plane_") + id;
}

QString otherPlane(const QString& id)
{
    return id == QLatin1String("awg") ? QStringLiteral("wireguard") : QStringLiteral("awg");
}

void removeKeys(QJsonObject& profile, const QStringList& keys)
{
    for (const QString& key : keys)
        profile.remove(key);
}

void removeIpsecKeys(QJsonObject& profile)
{
    const QStringList keys = profile.keys();
    for (const QString& key : keys) {
        if (key.startsWith(QLatin1String("ipsec"))) profile.remove(key);
    }
}

// The server's own keys stay whatever plane goes: management, the server's
// name and every later install need its address.
bool isServerOwnKey(const QString& key)
{
    return key == QLatin1String("serverIpv4AddrIn") || key == QLatin1String("serverName") ||
           key.startsWith(QLatin1String("ssh"));
}

void dropPlane(QJsonObject& profile, const QString& id)
{
    profile.remove(snapshotKey(id));
    if (planeFromDeviceAddress(profile) != id) return;
    for (const QString& key : planeKeys()) {
        if (!isServerOwnKey(key)) profile.remove(key);
    }
}

} // namespace

const QStringList& owgParameterKeys()
{
    static const QStringList keys = {"Jc",
                                     "Jmin",
                                     "Jmax",
                                     "S1",
                                     "S2",
                                     "S3",
                                     "S4",
                                     "H1",
                                     "H2",
                                     "H3",
                                     "H4",
                                     "I1",
                                     "I2",
                                     "I3",
                                     "I4",
                                     "I5",
                                     "header_protection_key",
                                     "random_trailers",
                                     "content_padding_addition"};
    return keys;
}

const QStringList& planeKeys()
{
    static const QStringList keys =
        QStringList{"serverIpv4AddrIn", "serverPort",         "privateKey",         "serverPublicKey",
                    "serverPskKey",     "deviceIpv4Address",  "serverIpv4Gateway",  "deviceMTU",
                    "primaryDnsServer", "secondaryDnsServer", "persistentKeepalive"} +
        owgParameterKeys() + QStringList{"awgInstalled", "wgInstalled"};
    return keys;
}

QString planeFromDeviceAddress(const QJsonObject& profile)
{
    const QString address = profile.value(QLatin1String("deviceIpv4Address")).toString();
    if (address.startsWith(QLatin1String("10.8.2."))) return QStringLiteral("awg");
    if (address.startsWith(QLatin1String("10.8.1."))) return QStringLiteral("wireguard");
    return {};
}

QJsonObject planeSnapshot(const QJsonObject& profile)
{
    QJsonObject snapshot;
    for (const QString& key : planeKeys()) {
        if (profile.contains(key)) snapshot.insert(key, profile.value(key));
    }
    return snapshot;
}

QJsonObject planeConfig(const QJsonObject& profile, const QString& id)
{
    if (isPlaneId(id) && profile.contains(snapshotKey(id))) return profile.value(snapshotKey(id)).toObject();
    return profile;
}

bool withPlane(const QJsonObject& profile, const QString& id, QJsonObject& out)
{
    if (profile.isEmpty() || id.isEmpty()) return false;
    QJsonObject copy = profile;
    if (isPlaneId(id)) applyJsonOverlay(copy, copy.value(snapshotKey(id)).toObject());
    setActiveProtocol(copy, id);
    out = copy;
    return true;
}

void dropProtoProfile(QJsonObject& profile, const QString& id)
{
    if (id == QLatin1String("openvpn"))
        removeKeys(profile, {"ovpnCaCert", "ovpnClientCert", "ovpnClientKey", "ovpnInstalled"});
    else if (isPlaneId(id))
        dropPlane(profile, id);
}

void dropProtoKeys(QJsonObject& profile, const QString& id)
{
    if (id == QLatin1String("openvpn"))
        removeKeys(profile, {"ovpnServerPort", "ovpnLocalPort", "ovpnTransport", "ovpnCaCert",
                             "ovpnClientCert", "ovpnClientKey", "ovpnInstalled"});
    else if (id == QLatin1String("xray"))
        removeKeys(profile,
                   {"xrayServerPort", "xrayUuid", "xraySni", "xrayPublicKey", "xrayShortId", "xrayFlow"});
    else if (id == QLatin1String("ipsec"))
        removeIpsecKeys(profile);
    else if (isPlaneId(id))
        dropPlane(profile, id);
}

void applySuccessor(QJsonObject& profile, const QString& id)
{
    const QJsonValue stored = profile.value(QLatin1String("protocol"));
    if (!stored.isString() || stored.toString() != id) return;
    const QString successor = isPlaneId(id) ? otherPlane(id) : QString();
    if (successor.isEmpty() || !profile.contains(snapshotKey(successor))) {
        profile.remove(QLatin1String("protocol"));
        return;
    }
    applyJsonOverlay(profile, profile.value(snapshotKey(successor)).toObject());
    profile.insert(QStringLiteral("protocol"), successor);
}

SwitchStep prepareSwitch(QJsonObject& profile, const QString& id, bool usable)
{
    if (!isPlaneId(id)) return usable ? SwitchStep::Switch : SwitchStep::NeedsInstall;
    const QJsonObject snapshot = profile.value(snapshotKey(id)).toObject();
    if (!snapshot.isEmpty()) {
        applyJsonOverlay(profile, snapshot);
        return SwitchStep::Switch;
    }
    if (usable && planeFromDeviceAddress(profile) == id) return SwitchStep::Switch;
    profile.remove(id == QLatin1String("awg") ? QStringLiteral("awgInstalled")
                                              : QStringLiteral("wgInstalled"));
    return SwitchStep::StaleMarker;
}

void setActiveProtocol(QJsonObject& profile, const QString& id)
{
    if (id == QLatin1String("awg"))
        profile.remove(QLatin1String("protocol"));
    else
        profile.insert(QStringLiteral("protocol"), id);
}
