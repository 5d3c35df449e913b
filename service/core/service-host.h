// The main service's life under the service control manager.
#pragma once

namespace OrvoService {

// Runs the dispatcher for "ORVO-service"; 0 when it returns, 1 when it cannot start.
int runServiceDispatcher();

int installService();
int uninstallService();
int installAndStartService();

} // namespace OrvoService
