#include "service/backends/tunnel-daemon.h"

#include "platform/error-codes.h"

#include <QtGlobal>

// Without a service control manager the dispatcher fails as it does for a
// program started by hand.
int runTunnelDaemon(const QString& configPath)
{
    Q_UNUSED(configPath);
    qCritical("tunneldaemon: StartServiceCtrlDispatcher failed (error %d)",
              int(OrvoError::FailedServiceControllerConnect));
    return 1;
}
