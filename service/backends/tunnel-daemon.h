// The tunnel daemon: the second service process that holds a live tunnel.
#pragma once

#include <QString>

// Runs the service dispatcher for "ORVOWGTunnel$ORVO" with `configPath`;
// 0 after the service stopped, 1 when the dispatcher cannot start.
int runTunnelDaemon(const QString& configPath);
