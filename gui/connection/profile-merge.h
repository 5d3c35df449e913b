// Turns a server's stored connection profile into the profile sent with
// `activate`: the current protocol plane laid over it, the user's routing,
// DNS, kill-switch, split and proxy preferences written in, and Xray's local
// SOCKS port moved off a busy port. No validation: the service's validator
// judges the result.
#pragma once

#include "gui/connection/connection-settings.h"

#include <QJsonObject>
#include <QString>

#include <functional>

// The SOCKS port Xray profiles use when they name none.
inline constexpr int kDefaultSocksPort = 10808;
// How many ports after a busy one are tried.
inline constexpr int kSocksPortTries = 32;

struct MergeEnvironment
{
    // Whether a local listener can have the port; loopbackPortFree unless replaced.
    std::function<bool(int port)> portFree;
    // Receives the boot-log line of a moved port.
    std::function<void(const QString& line)> bootLog;
};

// Opens a TCP listener on 127.0.0.1:`port` and closes it at once; false for
// ports outside 1..65535.
bool loopbackPortFree(int port);

void mergeConnectionSettings(QJsonObject& profile, const ConnectionSettings& settings,
                             const MergeEnvironment& environment = {});
