// The two WireGuard-family planes (awg and wireguard) share one set of flat
// profile keys; a server file keeps a snapshot of each under plane_awg and
// plane_wireguard. These pure functions hold the rules; ServerStore applies
// them to the active server file.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The 19 OWG obfuscation keys (Jc .. content_padding_addition), in order.
const QStringList& owgParameterKeys();

// The 32 flat keys that make up one plane, in their fixed order.
const QStringList& planeKeys();

// "awg" for a device address in 10.8.2., "wireguard" for 10.8.1., else empty.
QString planeFromDeviceAddress(const QJsonObject& profile);

// Those plane keys that the profile holds, values unchanged.
QJsonObject planeSnapshot(const QJsonObject& profile);

// The snapshot of `id` when the profile holds one, else the whole profile.
QJsonObject planeConfig(const QJsonObject& profile, const QString& id);

// The profile as it connects on `id`; `out` is written only on true.
bool withPlane(const QJsonObject& profile, const QString& id, QJsonObject& out);

// Drops the client profile cached for `id` (the server side keeps it).
void dropProtoProfile(QJsonObject& profile, const QString& id);

// Drops every local key of `id`, after the server has removed it.
void dropProtoKeys(QJsonObject& profile, const QString& id);

// After `id` was dropped: when it was the stored active protocol, move to the
// other plane's snapshot when there is one, else back to awg.
void applySuccessor(QJsonObject& profile, const QString& id);

// How a switch to another protocol turned out, for the caller to act on.
enum class SwitchStep
{
    Switch,       // set the protocol and write
    NeedsInstall, // unchanged; start the install flow
    StaleMarker,  // the plane's marker was dropped; write, then start the install flow
};

// Prepares `profile` for a switch to `id`; `usable` tells whether the current
// server holds a usable client profile for it.
SwitchStep prepareSwitch(QJsonObject& profile, const QString& id, bool usable);

// Makes `id` the stored active protocol (awg is stored as no key).
void setActiveProtocol(QJsonObject& profile, const QString& id);
