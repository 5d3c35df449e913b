// The one file through which the main service hands a profile to the tunnel
// daemon: indented JSON of the profile plus "backend", sealed to the writing
// account, readable by root only. The daemon reads it again after every restart.
#pragma once

#include "common/interface-config.h"

#include <QJsonObject>
#include <QString>

namespace OrvoService {

class TunnelConfigFile
{
public:
    // <programDataDir>/tunnel-config.json
    static QString path();

    // True when any obfuscation value of the WireGuard family is set
    // ("Jmin" and "Jmax" alone do not count).
    static bool hasObfuscation(const OrvoProto::InterfaceConfig& profile);

    // The members written for `profile`: "attempt" never; the whole WireGuard
    // family names "backend" "awg", a plain "wireguard" profile with its
    // obfuscation forced off.
    static QJsonObject build(const OrvoProto::InterfaceConfig& profile);

    // Seals build(profile) and writes it to `file` (mode 0600, folder made when
    // missing), retrying once after deleting the file. False with `error` when
    // sealing fails (nothing is written then) or both writes fail or come up short.
    static bool write(const QString& file, const OrvoProto::InterfaceConfig& profile, QString* error);

    // Reads, unseals and parses `file`. False with "bad config" when it cannot
    // be read or its profile does not parse, "no backend in the config" when
    // "backend" is empty; `backend` gets the member's text.
    static bool read(const QString& file, OrvoProto::InterfaceConfig* profile, QString* backend,
                     QString* error);
};

} // namespace OrvoService
