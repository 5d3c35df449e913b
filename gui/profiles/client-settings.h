// The client-side tunnel settings of a server file that the client settings
// page edits: MTU, keepalive and the OWG junk and header values. The list of
// fields is the one place their keys are named.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

struct ClientSettingField
{
    const char* key;
    const char* caption;   // English
    const char* captionRu; // its Russian twin
};

// deviceMTU, persistentKeepalive, Jc, Jmin, Jmax, S1, S2, H1 .. H4, in page order.
const QList<ClientSettingField>& clientSettingFields();

// How a stored value shows in its field: a number's integer part, a string as
// it stands, anything else as nothing.
QString clientFieldText(const QJsonValue& value);

// The plane whose snapshot the settings also live in: `openedFor` when it is
// awg or wireguard, else the profile's own protocol; empty for neither.
QString clientSettingsPlane(const QJsonObject& profile, const QString& openedFor);

// What the fields show: the flat keys, with the plane's snapshot (which wins
// at connect time) laid over them.
QJsonObject clientSettingsView(const QJsonObject& profile, const QString& plane);

enum class ClientSettingsError
{
    None,
    Mtu,       // not an integer in 576..1500
    Keepalive, // not an integer in 0..180
};

// Writes the fields' texts (key, text) into the flat keys and, when the
// profile holds a snapshot of `plane`, into that snapshot too. Stops at the
// first field that fails, in page order, leaving `profile` untouched.
ClientSettingsError applyClientSettings(QJsonObject& profile, const QList<QPair<QString, QString>>& fields,
                                        const QString& plane);
