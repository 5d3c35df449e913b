// What the interface asks of the machine to get the service running and to
// restart itself: the administrator test, the service manager, the elevated
// and the detached starts. An interface here; the system's own is in
// gui/shell/system-service-control.h, tests put stand-ins in its place.
#pragma once

#include <QString>
#include <QStringList>

class ServiceControl
{
public:
    enum class Elevated
    {
        Started,        // the elevated program was launched
        Refused,        // the rights cannot be asked for (or were declined)
        UnsafeLocation, // the program's folder may be changed by other accounts
        Failed,         // the launch failed
    };

    virtual ~ServiceControl() = default;

    // The process runs with administrator rights.
    virtual bool isRunningAsAdmin() const = 0;
    // "ORVO-service" is registered with the service manager.
    virtual bool serviceInstalled() const = 0;
    // "ORVO-service" is registered and reports the running state.
    virtual bool serviceRunning() const = 0;
    // The service manager accepted a start of "ORVO-service" (no waiting for running).
    virtual bool startService() = 0;
    // Starts `program` detached; an empty `workDir` keeps the caller's.
    virtual bool startDetached(const QString& program, const QStringList& args, const QString& workDir) = 0;
    // Starts `program` detached with administrator rights; `why` tells what
    // stopped it (for UnsafeLocation, the path that others may change).
    virtual Elevated startElevated(const QString& program, const QStringList& args, const QString& workDir,
                                   QString* why) = 0;
    // The folder of orvo-gui, where orvo-service ships beside it.
    virtual QString applicationDir() const = 0;

    QString serviceProgram() const { return applicationDir() + QStringLiteral("/orvo-service"); }
};
