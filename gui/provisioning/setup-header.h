// The lines sent to the server's shell before the install script. Every value
// is checked against what it may be (a catalogue id, udp/tcp, a port, a host
// name or address) and written as a single-quoted assignment, so no form or
// profile text becomes shell code on the user's server.
#pragma once

#include <QString>

namespace SetupHeader {

// The header for a run: ORVO_ROLE (when `role` is not empty), ORVO_HOST, then the
// owner's extra lines ("NAME=value\n" each: ORVO_OVPN_TRANSPORT, ORVO_OVPN_PORT,
// ORVO_REMOVE_ROLE). False with `error` naming the refused line or value.
bool build(const QString& role, const QString& host, const QString& extraLines, QString* header,
           QString* error);

// The extra lines of an OpenVPN install and of a removal.
QString ovpnLines(const QString& transport, int port);
QString removalLines(const QString& target);

// A set-up role: a catalogue id or "remove".
bool isValidRole(const QString& role);
// A name or address that can only be a host: letters, digits, '.', '-', '_', ':'; no leading '-'.
bool isValidHost(const QString& host);

} // namespace SetupHeader
