/*
 * Answers the interface's questions about the service by passing them to the platform layer and
 * turning its codes into booleans or Elevated values. The free functions go through
 * serviceControl(), so a replacement set there reaches every one of them. Each service question
 * opens a ServiceManager of its own, and no service state is kept between calls.
 */
#include "gui/shell/system-service-control.h"

#include "platform/elevation.h"
#include "platform/models/service-manager.h"

#include <QCoreApplication>
#include <QProcess>

using OrvoPlatform::ServiceManager;
using OrvoPlatform::ServiceRight::QueryStatus;

const QString SystemServiceControl::kServiceName = QStringLiteral("ORVO-service");

namespace {

// Read and written without a lock; whoever sets a control must take it back before destroying it.
ServiceControl* installed = nullptr;

} // namespace

bool SystemServiceControl::isRunningAsAdmin() const
{
    return OrvoPlatform::Elevation::isAdministrator();
}

bool SystemServiceControl::serviceInstalled() const
{
    ServiceManager scm;
    // Code 0 means success. A service manager that cannot be reached therefore reads as "not
    // installed".
    return scm.open(ServiceManager::Connect) == 0 && scm.openService(kServiceName, QueryStatus) == 0;
}

bool SystemServiceControl::serviceRunning() const
{
    ServiceManager scm;
    OrvoPlatform::ServiceStatus status;
    // The state is looked at only after the query succeeded.
    return scm.open(ServiceManager::Connect) == 0 && scm.queryStatus(kServiceName, &status) == 0 &&
           status.state == OrvoPlatform::ServiceState::Running;
}

bool SystemServiceControl::startService()
{
    ServiceManager scm;
    return scm.open(ServiceManager::Connect) == 0 && scm.startService(kServiceName) == 0;
}

bool SystemServiceControl::startDetached(const QString& program, const QStringList& args,
                                         const QString& workDir)
{
    return QProcess::startDetached(program, args, workDir);
}

ServiceControl::Elevated SystemServiceControl::startElevated(const QString& program, const QStringList& args,
                                                             const QString& workDir, QString* why)
{
    using Result = OrvoPlatform::Elevation::Result;
    // Failed leaves the switch and shares the last return with any value the cases do not name.
    switch (OrvoPlatform::Elevation::startElevated(program, args, workDir, why)) {
    case Result::Started:
        return Elevated::Started;
    case Result::Refused:
        return Elevated::Refused;
    case Result::UnsafeLocation:
        return Elevated::UnsafeLocation;
    case Result::Failed:
        break;
    }
    return Elevated::Failed;
}

QString SystemServiceControl::applicationDir() const
{
    return QCoreApplication::applicationDirPath();
}

ServiceControl& serviceControl()
{
    // Built on first use. The choice is made on every call, so a reference kept from earlier does
    // not follow a later change.
    static SystemServiceControl system;
    return installed ? *installed : system;
}

void setServiceControl(ServiceControl* control)
{
    installed = control;
}

bool isRunningAsAdmin()
{
    return serviceControl().isRunningAsAdmin();
}

bool serviceRunning()
{
    return serviceControl().serviceRunning();
}

bool startService()
{
    return serviceControl().startService();
}
