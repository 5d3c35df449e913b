// What the next set-up run does, as the protocol install requests and the
// OpenVPN options page leave it for the set-up page. take() hands the values
// to a run and clears them; leaving pages 13 and 18 and every refusal clear
// them too, so a later first set-up never runs a stale role.
#pragma once

#include "gui/provisioning/install-merge.h"

#include <QJsonObject>
#include <QString>

class PendingSetup
{
public:
    QString role;          // empty, a catalogue id or "remove"
    QString removalTarget; // with role "remove"
    QString ovpnLines;     // with role "openvpn": ORVO_OVPN_TRANSPORT and ORVO_OVPN_PORT

    void clear();
    void requestRemoval(const QString& id);
    // The OpenVPN options chosen on page 18.
    void requestOpenVpn(const QString& transport, int port);

    // The extra header lines of the run that starts now.
    QString extraLines() const;
    // Binds the pending values and the form's to a run and clears the pending ones.
    SetupRun take(const QString& host, int port, const QString& user, const QString& secret);
};

// The OpenVPN options an install takes: transport "udp" or "tcp", port 1..65535.
bool isOvpnTransport(const QString& transport);
bool isOvpnPort(int port);

// Page 18's defaults from the current server file: its stored OpenVPN port, else
// a random one from 20000 to 59999; "tcp" only when stored exactly so.
int defaultOvpnPort(const QJsonObject& profile);
QString defaultOvpnTransport(const QJsonObject& profile);

// Whether a protocol install may start by itself: address, user and password stored.
bool canStartUnattended(const QJsonObject& profile);
