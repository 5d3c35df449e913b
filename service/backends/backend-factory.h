// The one place that turns a backend's name into the backend: the main
// service's (chosen on its command line) and the tunnel daemon's (named in
// the configuration the main service wrote) alike.
#pragma once

#include <QString>

class VpnBackend;

namespace OrvoService {

// Where a backend runs: each process builds only its own, so a daemon is never
// asked to build the backend that starts daemons.
enum class BackendHost
{
    MainService,  // "tunnel" (the tunnel-service backend), "stub", "wintun"
    TunnelDaemon, // "awg", "wintun", "ipsec", "openvpn", "xray"
};

// The backend of exactly that name for that host, without a parent; null for
// a name the host does not run.
VpnBackend* makeBackend(const QString& name, BackendHost host);

} // namespace OrvoService
