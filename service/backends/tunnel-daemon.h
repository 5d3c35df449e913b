// The tunnel daemon: the second service process, "ORVOWGTunnel$ORVO", that
// holds a live tunnel. It reads the sealed configuration the main service
// wrote, builds the one backend the file names, publishes its events on the
// tunnel event pipe, and takes no commands besides the stop controls.
#pragma once

#include "platform/models/service-manager.h"

#include <QString>

#include <functional>

// Runs the service dispatcher for "ORVOWGTunnel$ORVO" with `configPath`;
// 0 after the service stopped, 1 when the dispatcher cannot start (a program
// started by hand).
int runTunnelDaemon(const QString& configPath);

// The service main and its control handler, run by the dispatcher.
void tunnelServiceMain();
void tunnelServiceCtrlHandler(OrvoPlatform::ServiceControl control);

// One line "<date-time> <text>" in the daemon log (not created, not rolled
// over here), control characters shown as '?'.
void logTunnelDaemonLine(const QString& text);
// The line "<date-time> tunneldaemon init failed: <message>", and a critical message.
void logTunnelDaemonInitFailure(const QString& message);
