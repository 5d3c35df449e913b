/*
 * Maps the settings of a profile to field texts and back. A value can live twice, as a flat key
 * and in the snapshot object of a plane: clientSettingsView overlays the snapshot for display, and
 * applyClientSettings writes both places so that they stay equal. storedValue checks and types
 * each text on the way in.
 */
#include "gui/profiles/client-settings.h"

#include "gui/profiles/protocol-catalogue.h"

#include <cmath>

namespace {

QString snapshotKey(const QString& plane)
{
    // "awg" gives "plane_awg"; callers rule out an empty plane first.
    return QStringLiteral("plane_") + plane;
}

bool isPlane(const QString& id)
{
    return id == QLatin1String("awg") || id == QLatin1String("wireguard");
}

// The value a field's text is stored as, or an error.
ClientSettingsError storedValue(const QString& key, const QString& text, QJsonValue& out)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const int n = trimmed.toInt(&ok, 10);
    if (key == QLatin1String("deviceMTU")) {
        if (!ok || n < 576 || n > 1500) return ClientSettingsError::Mtu;
        out = n;
    } else if (key == QLatin1String("persistentKeepalive")) {
        if (!ok || n < 0 || n > 180) return ClientSettingsError::Keepalive;
        // Keepalive is stored as text but MTU as a number; going through `n` also normalises "025"
        // to "25".
        out = QString::number(n);
    } else {
        // Not range-checked: "5" becomes a number, while text that does not fit an int, such as
        // "3000000000", stays a string.
        out = ok ? QJsonValue(n) : QJsonValue(trimmed);
    }
    return ClientSettingsError::None;
}

} // namespace

const QList<ClientSettingField>& clientSettingFields()
{
    static const QList<ClientSettingField> fields = {
        {"deviceMTU", "MTU", "MTU"}, {"persistentKeepalive", "Keepalive, s", "Keepalive, с"},
        {"Jc", "Jc", "Jc"},          {"Jmin", "Jmin", "Jmin"},
        {"Jmax", "Jmax", "Jmax"},    {"S1", "S1", "S1"},
        {"S2", "S2", "S2"},          {"H1", "H1", "H1"},
        {"H2", "H2", "H2"},          {"H3", "H3", "H3"},
        {"H4", "H4", "H4"},
    };
    return fields;
}

QString clientFieldText(const QJsonValue& value)
{
    // Drops the fraction towards zero: 12.9 shows as "12".
    if (value.isDouble()) return QString::number(static_cast<qint64>(std::trunc(value.toDouble())));
    if (value.isString()) return value.toString();
    return {};
}

QString clientSettingsPlane(const QJsonObject& profile, const QString& openedFor)
{
    if (isPlane(openedFor)) return openedFor;
    const QString own = protocolOf(profile);
    return isPlane(own) ? own : QString();
}

QJsonObject clientSettingsView(const QJsonObject& profile, const QString& plane)
{
    QJsonObject view = profile;
    if (plane.isEmpty()) return view;
    // A missing snapshot reads as an empty object, so the flat values stand. With a flat MTU of
    // 1280 and 1420 in the snapshot, the view has 1420.
    const QJsonObject snapshot = profile.value(snapshotKey(plane)).toObject();
    for (auto it = snapshot.constBegin(); it != snapshot.constEnd(); ++it)
        view.insert(it.key(), it.value());
    return view;
}

ClientSettingsError applyClientSettings(QJsonObject& profile, const QList<QPair<QString, QString>>& fields,
                                        const QString& plane)
{
    // All edits go to a copy, so returning at a bad field leaves `profile` as it was.
    QJsonObject result = profile;
    const QString key = plane.isEmpty() ? QString() : snapshotKey(plane);
    // An existing snapshot is updated, but none is created.
    const bool hasSnapshot = !key.isEmpty() && result.value(key).isObject();
    QJsonObject snapshot = hasSnapshot ? result.value(key).toObject() : QJsonObject();
    for (const auto& [name, text] : fields) {
        QJsonValue value;
        const ClientSettingsError error = storedValue(name, text, value);
        if (error != ClientSettingsError::None) return error;
        result.insert(name, value);
        if (hasSnapshot) snapshot.insert(name, value);
    }
    // `snapshot` is a separate value, so its changes count only once it is put back.
    if (hasSnapshot) result.insert(key, snapshot);
    profile = result;
    return ClientSettingsError::None;
}
