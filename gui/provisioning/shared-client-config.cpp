/*
 * Builds the profile a share hands over. buildSharedClientConfig takes the server's side from the
 * source and the user's identity from the add answer, while copyShareConfig takes both from the
 * server file. These two start from an empty object and copy members in by name or name prefix, so
 * a new server member that clients need must be matched by the lists here. shareJson works the
 * other way round: it starts from the whole file and takes members out.
 */
#include "gui/provisioning/shared-client-config.h"

#include "gui/profiles/ovpn-import.h"
#include "gui/profiles/protocol-planes.h"

#include <QByteArray>
#include <QStringList>

namespace {

// Absent keys are skipped, not written as null, so a later contains() test still tells whether the
// source had them.
void copyKeys(const QJsonObject& source, QJsonObject& target, const QStringList& keys)
{
    for (const QString& key : keys)
        copyKeyIfPresent(source, target, key);
}

void copyKeysWithPrefix(const QJsonObject& source, QJsonObject& target, const QString& prefix)
{
    for (auto it = source.begin(); it != source.end(); ++it) {
        if (it.key().startsWith(prefix)) target.insert(it.key(), it.value());
    }
}

// A member of the add result, which the add check has found to be a non-empty text.
void setFromResult(QJsonObject& target, const QString& key, const QJsonObject& addResult, const char* member)
{
    // A missing member would still be written, as an empty text, so parseUserAddOutput has to
    // accept the answer before a profile is built from it.
    target.insert(key, addResult.value(QLatin1String(member)).toString());
}

void finishCommon(const QJsonObject& source, QJsonObject& result)
{
    copyKeys(source, result, {"primaryDnsServer", "secondaryDnsServer"});
    if (!result.contains(QLatin1String("primaryDnsServer")))
        result.insert(QStringLiteral("primaryDnsServer"), QStringLiteral("1.1.1.1"));
    if (!result.contains(QLatin1String("secondaryDnsServer")))
        result.insert(QStringLiteral("secondaryDnsServer"), QStringLiteral("1.0.0.1"));
    // Inserting an undefined value would remove the key, so a missing switch is written as an
    // explicit false.
    const QJsonValue killSwitch = source.value(QLatin1String("killSwitchEnabled"));
    result.insert(QStringLiteral("killSwitchEnabled"),
                  killSwitch.isUndefined() ? QJsonValue(false) : killSwitch);
}

// The user's keys and addresses come from the add answer under other names: "presharedKey" becomes
// serverPskKey and "address" becomes deviceIpv4Address. The owner's values for these are not
// copied from the source. The answer's "publicKey" is not used here, since serverPublicKey comes
// from the source.
void buildPlane(const QString& protocol, const QJsonObject& source, const QJsonObject& addResult,
                QJsonObject& result)
{
    copyKeys(source, result, {"serverPublicKey", "serverPort", "serverIpv4AddrIn", "deviceMTU"});
    const bool owg = protocol == QLatin1String("awg");
    // Every obfuscation member the server uses, or a shared OWG client cannot connect.
    if (owg) copyKeys(source, result, owgParameterKeys());
    setFromResult(result, QStringLiteral("privateKey"), addResult, "privateKey");
    setFromResult(result, QStringLiteral("serverPskKey"), addResult, "presharedKey");
    setFromResult(result, QStringLiteral("deviceIpv4Address"), addResult, "address");
    setFromResult(result, QStringLiteral("serverIpv4Gateway"), addResult, "gateway");
    result.insert(owg ? QStringLiteral("awgInstalled") : QStringLiteral("wgInstalled"), true);
    result.insert(QStringLiteral("persistentKeepalive"), QStringLiteral("25"));
    // An awg profile gets no protocol member here; awgInstalled is what marks it.
    if (!owg) result.insert(QStringLiteral("protocol"), QStringLiteral("wireguard"));
}

void buildXray(const QJsonObject& source, const QJsonObject& addResult, QJsonObject& result)
{
    result.insert(QStringLiteral("protocol"), QStringLiteral("xray"));
    copyKeys(source, result,
             {"serverIpv4AddrIn", "xrayServerPort", "xraySni", "xrayPublicKey", "xrayShortId"});
    setFromResult(result, QStringLiteral("xrayUuid"), addResult, "uuid");
    // The flow issued with the user wins; the server file's value fills in when the answer has
    // none.
    const QString flow = addResult.value(QLatin1String("flow")).toString();
    if (!flow.isEmpty())
        result.insert(QStringLiteral("xrayFlow"), flow);
    else
        copyKeyIfPresent(source, result, QStringLiteral("xrayFlow"));
}

void buildOpenVpn(const QJsonObject& source, const QJsonObject& addResult, QJsonObject& result)
{
    result.insert(QStringLiteral("protocol"), QStringLiteral("openvpn"));
    copyKeys(source, result,
             {"serverIpv4AddrIn", "ovpnServerPort", "ovpnLocalPort", "ovpnTransport", "xrayServerPort",
              "xraySni", "xrayPublicKey", "xrayShortId"});
    // The Reality identity is the owner's own: a user gets one only when the
    // server issued it with the user.
    for (const char* member : {"uuid", "flow"}) {
        // Unlike buildXray, nothing falls back to the source: without a value in the answer the
        // profile has no xrayUuid or xrayFlow at all.
        const QString value = addResult.value(QLatin1String(member)).toString();
        if (!value.isEmpty())
            result.insert(QLatin1String(member) == QLatin1String("uuid") ? QStringLiteral("xrayUuid")
                                                                         : QStringLiteral("xrayFlow"),
                          value);
    }
    // The answer carries a whole client configuration as base64. The certificates and keys sit in
    // it as tagged blocks, and each block goes into its own member.
    const QString text = QString::fromUtf8(
        QByteArray::fromBase64(addResult.value(QLatin1String("ovpnBase64")).toString().toLatin1()));
    result.insert(QStringLiteral("ovpnCaCert"), tagBlock(text, QStringLiteral("ca")));
    result.insert(QStringLiteral("ovpnClientCert"), tagBlock(text, QStringLiteral("cert")));
    result.insert(QStringLiteral("ovpnClientKey"), tagBlock(text, QStringLiteral("key")));
    result.insert(QStringLiteral("ovpnTaKey"), tagBlock(text, QStringLiteral("tls-auth")));
}

// The plane as the server file holds it: its snapshot, else the flat keys.
QJsonObject planeMembers(const QJsonObject& serverFile, const QString& protocol)
{
    QJsonObject plane;
    copyKeys(planeConfig(serverFile, protocol), plane, planeKeys());
    if (protocol == QLatin1String("awg")) {
        plane.remove(QLatin1String("wgInstalled"));
        return plane;
    }
    for (const QString& key : owgParameterKeys())
        plane.remove(key);
    plane.remove(QLatin1String("awgInstalled"));
    plane.insert(QStringLiteral("protocol"), protocol);
    return plane;
}

QJsonObject flatMembers(const QJsonObject& serverFile, const QString& protocol)
{
    QJsonObject result;
    result.insert(QStringLiteral("protocol"), protocol);
    copyKeyIfPresent(serverFile, result, QStringLiteral("serverIpv4AddrIn"));
    const bool openVpn = protocol == QLatin1String("openvpn");
    // xray and ipsec members begin with the protocol's own name, openvpn's with "ovpn". Any server
    // member named that way joins the copy without a change here, the owner's identity included.
    // For the test below, a missing ovpnTransport counts as TCP, because anything but "udp" does.
    copyKeysWithPrefix(serverFile, result, openVpn ? QStringLiteral("ovpn") : protocol);
    // OpenVPN over TCP runs inside the Reality transport, so the copy needs it.
    if (openVpn && serverFile.value(QLatin1String("ovpnTransport")).toString() != QLatin1String("udp"))
        copyKeys(serverFile, result,
                 {"xrayServerPort", "xraySni", "xrayPublicKey", "xrayShortId", "xrayUuid", "xrayFlow"});
    copyKeys(serverFile, result, {"primaryDnsServer", "secondaryDnsServer"});
    return result;
}

} // namespace

void copyKeyIfPresent(const QJsonObject& source, QJsonObject& target, const QString& key)
{
    const auto it = source.constFind(key);
    if (it != source.constEnd()) target.insert(key, it.value());
}

// `addResult` must have passed parseUserAddOutput for the same protocol. An unknown protocol
// matches no branch and gets just the DNS and kill-switch members.
QJsonObject buildSharedClientConfig(const QString& protocol, const QJsonObject& source,
                                    const QJsonObject& addResult)
{
    QJsonObject result;
    if (protocol == QLatin1String("awg") || protocol == QLatin1String("wireguard"))
        buildPlane(protocol, source, addResult, result);
    else if (protocol == QLatin1String("xray"))
        buildXray(source, addResult, result);
    else if (protocol == QLatin1String("ipsec")) {
        result.insert(QStringLiteral("protocol"), QStringLiteral("ipsec"));
        copyKeys(source, result, {"serverIpv4AddrIn", "ipsecCaCert"});
        setFromResult(result, QStringLiteral("ipsecUser"), addResult, "ipsecUser");
        setFromResult(result, QStringLiteral("ipsecPass"), addResult, "ipsecPass");
    } else if (protocol == QLatin1String("openvpn"))
        buildOpenVpn(source, addResult, result);
    finishCommon(source, result);
    return result;
}

QJsonObject copyShareConfig(const QJsonObject& serverFile, const QString& protocol)
{
    const bool plane = protocol == QLatin1String("awg") || protocol == QLatin1String("wireguard");
    QJsonObject result = plane ? planeMembers(serverFile, protocol) : flatMembers(serverFile, protocol);
    const QJsonObject source = plane ? planeConfig(serverFile, protocol) : serverFile;
    // Unlike finishCommon, this fills in no default: a file without a kill switch gives a copy
    // without one.
    copyKeys(serverFile, result, {"serverName", "killSwitchEnabled"});
    // Runs second so that a value in the plane's own configuration replaces the file's. For the
    // other protocols `source` is the file itself and this changes nothing.
    copyKeyIfPresent(source, result, QStringLiteral("killSwitchEnabled"));
    return result;
}

QJsonObject shareJson(const QJsonObject& serverFile, bool fullAccess)
{
    // Works on a copy, so the caller's server file keeps its SSH members.
    QJsonObject profile = serverFile;
    if (!fullAccess) stripSshMembers(profile);
    return profile;
}

void stripSshMembers(QJsonObject& profile)
{
    // The names are listed first because removing a member while iterating over the object would
    // invalidate the iterator. The prefix is matched in lower case, so a new SSH member must be
    // named "ssh…" to be removed.
    const QStringList keys = profile.keys();
    for (const QString& key : keys) {
        if (key.startsWith(QLatin1String("ssh"))) profile.remove(key);
    }
}
