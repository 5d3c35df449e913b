/*
 * Turns JSON text into a connection profile. A document holding the four own-profile keys is taken
 * over as it stands; otherwise its containers are tried in array order and the first one read
 * successfully becomes the profile. Each reader works from the container's last_config, which is
 * itself text: JSON for awg and xray, an OpenVPN configuration for openvpn. The error texts set
 * here begin with prefixes that classifyImportError() matches, so rewording their openings changes
 * the message the user sees.
 */
#include "gui/profiles/config-json-import.h"

#include "gui/profiles/json-helpers.h"
#include "gui/profiles/ovpn-import.h"
#include "gui/profiles/protocol-planes.h"
#include "gui/profiles/wg-conf-import.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A document counts as an own profile only with all four keys. Presence alone is tested, not the
// type or content of the values.
const char* const kOwnProfileKeys[] = {"privateKey", "serverPublicKey", "serverIpv4AddrIn", "serverPort"};

bool isOwnProfile(const QJsonObject& object)
{
    for (const char* key : kOwnProfileKeys) {
        if (!object.contains(QLatin1String(key))) return false;
    }
    return true;
}

// The section's last_config is a string that holds JSON, so it is parsed a second time. A missing
// section, a value that is not a string and malformed text all end as an empty object, because
// these Qt conversions return empty values instead of failing. Callers therefore test the result
// or the fields they need.
QJsonObject lastConfigObject(const QJsonObject& container, const char* section)
{
    const QString text =
        container.value(QLatin1String(section)).toObject().value(QLatin1String("last_config")).toString();
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

bool importAwg(const QJsonObject& container, QJsonObject& profile, QString& error)
{
    const QJsonObject config = lastConfigObject(container, "awg");
    if (config.isEmpty()) {
        error = QStringLiteral("config: empty awg last_config");
        return false;
    }
    // Parameters given as separate JSON fields go in first; parseWgConf() then works on the same
    // profile with the embedded conf text.
    for (const QString& key : owgParameterKeys()) {
        if (config.contains(key)) profile.insert(key, config.value(key));
    }
    return parseWgConf(config.value(QLatin1String("config")).toString(), profile, error);
}

bool importOpenVpn(const QJsonObject& container, QJsonObject& profile, QString& error)
{
    // Read as plain text and not through lastConfigObject(), which would parse it as JSON and
    // return an empty object.
    const QString text =
        container.value(QLatin1String("openvpn")).toObject().value(QLatin1String("last_config")).toString();
    if (text.isEmpty()) {
        error = QStringLiteral("vpnbox: empty openvpn last_config");
        return false;
    }
    return parseOvpnConfig(text, profile, error);
}

// The result can be empty: a missing key or a value that is not a string gives an empty text, and
// the caller decides whether that matters.
QString nonEmptyText(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

bool importXray(const QJsonObject& container, QJsonObject& profile, QString& error)
{
    const QJsonObject config = lastConfigObject(container, "xray");
    QString host = nonEmptyText(config, "site");
    // "site" wins over "host" when both are filled.
    if (host.isEmpty()) host = nonEmptyText(config, "host");
    const QString uuid = nonEmptyText(config, "uuid");
    const QString key = nonEmptyText(config, "public_key");
    if (host.isEmpty() || uuid.isEmpty() || key.isEmpty()) {
        error = QStringLiteral("vpnbox: xray last_config lacks host/uuid/public_key");
        return false;
    }
    const QJsonValue port = config.value(QLatin1String("port"));
    // toInt() gives 0 for a number with a fraction, so the comparison keeps whole numbers only:
    // 8443 stays 8443, while 443.5 differs from 0 and becomes 443. A port stored as text, or none,
    // also becomes 443.
    const bool wholePort = port.isDouble() && port.toDouble() == double(port.toInt());
    profile.insert(QStringLiteral("protocol"), QStringLiteral("xray"));
    profile.insert(QStringLiteral("serverIpv4AddrIn"), host);
    profile.insert(QStringLiteral("xrayServerPort"), wholePort ? port.toInt() : 443);
    profile.insert(QStringLiteral("xrayUuid"), uuid);
    profile.insert(QStringLiteral("xrayPublicKey"), key);
    putIfNotEmpty(profile, QStringLiteral("xrayShortId"), nonEmptyText(config, "short_id"));
    putIfNotEmpty(profile, QStringLiteral("xraySni"), nonEmptyText(config, "sni"));
    // An empty flow string differs from a missing one: the empty string leaves xrayFlow out of the
    // profile, while a missing or non-string flow stores the default.
    const QJsonValue flow = config.value(QLatin1String("flow"));
    putIfNotEmpty(profile, QStringLiteral("xrayFlow"),
                  flow.isString() ? flow.toString() : QStringLiteral("xtls-rprx-vision"));
    profile.insert(QStringLiteral("primaryDnsServer"), QStringLiteral("1.1.1.1"));
    return true;
}

// 1 imported, 0 failed (error set), -1 not a container this reader knows.
int importContainer(const QJsonObject& container, QJsonObject& profile, QString& error)
{
    const QString name = container.value(QLatin1String("container")).toString();
    if (name == QLatin1String("vpnbox-awg") || name == QLatin1String("vpnbox-wireguard") ||
        name == QLatin1String("vpnbox-wg"))
        return importAwg(container, profile, error) ? 1 : 0;
    if (name == QLatin1String("vpnbox-openvpn") || name == QLatin1String("openvpn"))
        return importOpenVpn(container, profile, error) ? 1 : 0;
    if (name == QLatin1String("vpnbox-xray") || name == QLatin1String("xray"))
        return importXray(container, profile, error) ? 1 : 0;
    return -1;
}

} // namespace

bool parseConfigJson(const QString& text, QJsonObject& profile, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        error = QStringLiteral("config: not a JSON object (%1)").arg(parseError.errorString());
        return false;
    }
    const QJsonObject object = document.object();
    // Tested before the containers, so a document with both is read as an own profile.
    if (isOwnProfile(object)) {
        profile = object;
        return true;
    }
    const QJsonArray containers = object.value(QLatin1String("containers")).toArray();
    if (containers.isEmpty()) {
        error = QStringLiteral("config: unrecognized JSON export");
        return false;
    }
    // Holds the text of the latest container that failed. An unknown container (-1) leaves it
    // alone, so the general message below appears only when no reader reported an error.
    QString lastError;
    for (const QJsonValue& element : containers) {
        QJsonObject fresh;
        // One good container is enough: failures before it are forgotten and later containers are
        // not looked at.
        if (importContainer(element.toObject(), fresh, lastError) == 1) {
            profile = fresh;
            return true;
        }
    }
    error = lastError.isEmpty() ? QStringLiteral("vpnbox: no awg/xray/openvpn container found") : lastError;
    return false;
}
