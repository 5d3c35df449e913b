// What one backend status object means for the window: the flags, the
// backend's display label, the tray tooltip and the tray entries. Pure
// functions of the status; the traffic figures come from StatusTracker.
#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

struct StatusView
{
    bool connected = false;
    bool connecting = false; // not connected and the state says "handshaking"
    QString backendLabel;    // "OWG", "WireGuard", "Xray", "OpenVPN", "IPsec"; connected only
    QString server;
    QString trayTooltip;
    // Traffic of this connection: received and sent since its first status.
    bool hasTraffic = false;
    double received = 0;
    double sent = 0;

    bool connectEnabled() const { return !connected; }
    bool disconnectEnabled() const { return connected; }
};

StatusView statusView(const QJsonObject& status);

// {"connected": false, "state": "disconnected"}: applied whenever the
// interface forces the down state itself.
QJsonObject downStatus();

// "xray" -> "Xray", "openvpn" -> "OpenVPN", "wireguard" -> "WireGuard",
// "ipsec" -> "IPsec", anything else "OWG".
QString backendLabel(const QString& backend);

// "ORVO — connected (<label> • <server or ...>)" or "ORVO — disconnected".
QString trayTooltip(bool connected, const QString& label, const QString& server);

// The notification pair for a change of the tunnel's state.
QString stateNotificationTitle(bool up);
QString stateNotificationText(bool up);

Q_DECLARE_METATYPE(StatusView)
