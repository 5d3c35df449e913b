#include "service/core/service-host.h"

#include "platform/error-codes.h"

#include <QtGlobal>

namespace OrvoService {

// No service control manager is reachable yet: the dispatcher behaves as it
// does for a program started by hand.
int runServiceDispatcher()
{
    qCritical("StartServiceCtrlDispatcher failed (error %d) — are you running as a service?",
              int(OrvoError::FailedServiceControllerConnect));
    return 1;
}

namespace {

int noServiceManager()
{
    qCritical("OpenSCManager failed (error %d) — run elevated", int(OrvoError::NotSupported));
    return 1;
}

} // namespace

int installService()
{
    return noServiceManager();
}

int uninstallService()
{
    return noServiceManager();
}

int installAndStartService()
{
    return noServiceManager();
}

} // namespace OrvoService
