/*
 * Installs, starts, stops and deletes the tunnel daemon's service entry through the service
 * control manager. installAndStart creates or reopens the entry and starts it, with one recovery
 * round for a disabled or marked entry and a stop-and-start for a daemon already running. Stopping
 * goes the same way throughout: sendStop asks, waitStopped polls, and killIfStillRunning ends a
 * process that outlasts the wait. A kill clears the entry's failure actions, so a path that keeps
 * the entry must set them again.
 */
#include "service/backends/scm-tunnel-service-control.h"

#include "platform/error-codes.h"
#include "platform/models/service-manager.h"
#include "platform/process.h"

#include <QElapsedTimer>
#include <QThread>

using namespace OrvoPlatform;

namespace {

// Set on each install, and again once replaceRunningDaemon has killed a daemon, because the kill
// clears them.
const FailureActions kFailureActions{100, {2000, 2000, 2000}};

// Builds the entry as createOrReopen wants it. Demand means the manager starts it on request and
// not at boot; the dependencies make the manager bring up those two services first.
ServiceConfig tunnelConfig(const QString& commandLine)
{
    ServiceConfig c;
    c.name = TunnelServiceControl::kServiceName;
    c.displayName = TunnelServiceControl::kDisplayName;
    c.type = ServiceType::OwnProcess;
    c.startType = StartType::Demand;
    c.commandLine = commandLine;
    c.dependencies = QStringList{QStringLiteral("Nsi"), QStringLiteral("TcpIp")};
    return c;
}

} // namespace

void ScmTunnelServiceControl::emitLog(const QString& line) const
{
    // The callback is optional; without one the line is dropped.
    if (log) log(line);
}

// `retry` marks the second round: the function calls itself at most once, with true, so an entry
// that is still disabled or marked then ends in the plain start failure below.
bool ScmTunnelServiceControl::installAndStart(const QString& configPath, QString* error, bool retry)
{
    QString program;
    if (const Result found = executablePath(&program); !found.ok()) {
        emitLog(QStringLiteral("GetModuleFileName failed (error %1)").arg(found.code()));
        return false;
    }
    // Both paths are quoted so that a space in either does not split it into two arguments.
    // createOrReopen compares this exact text with the stored command line.
    const QString commandLine = QStringLiteral("\"%1\" tunneldaemon \"%2\"").arg(program, configPath);
    ServiceManager scm;
    int code = 0;
    if ((code = scm.open(ServiceManager::AllAccess)) != 0) {
        emitLog(QStringLiteral("OpenSCManager failed (error %1)").arg(code));
        return false;
    }
    if (!createOrReopen(scm, commandLine, error)) return false;
    scm.setFailureActions(kServiceName, kFailureActions);
    code = scm.startService(kServiceName);
    if ((code == OrvoError::ServiceDisabled || code == OrvoError::ServiceMarkedForDelete) && !retry) {
        if (!recoverMarkedOrDisabled(scm, code)) return false;
        return installAndStart(configPath, error, true);
    }
    // The running daemon read its configuration when it started, so it has to be stopped and
    // started again to pick up the file at `configPath`.
    if (code == OrvoError::ServiceAlreadyRunning) {
        if (!replaceRunningDaemon(scm)) return false;
    } else if (code != 0) {
        emitLog(QStringLiteral("StartService failed (error %1)").arg(code));
        scm.deleteService(kServiceName);
        return false;
    }
    emitLog(QStringLiteral("tunnel service started"));
    return true;
}

// Tries to create first and opens the entry only when that fails, whatever the reason; the code
// logged on failure is the one from the open.
bool ScmTunnelServiceControl::createOrReopen(ServiceManager& scm, const QString& commandLine, QString* error)
{
    const ServiceConfig wanted = tunnelConfig(commandLine);
    if (scm.createService(wanted) == 0) {
        emitLog(QStringLiteral("tunnel service created"));
        return true;
    }
    const int code = scm.openService(kServiceName, ServiceRight::AllAccess);
    if (code != 0) {
        emitLog(QStringLiteral("CreateService/OpenService failed (error %1)").arg(code));
        if (error) *error = QStringLiteral("scm");
        return false;
    }
    emitLog(QStringLiteral("tunnel service reopened"));
    // An entry left by an older copy or another configuration path must not
    // start a daemon from elsewhere.
    ServiceConfig current;
    if (scm.queryConfig(kServiceName, &current) == 0 && current.commandLine != commandLine) {
        // Only the command line is replaced; the other settings go back as they were queried.
        current.commandLine = commandLine;
        const int changed = scm.changeConfig(kServiceName, current);
        emitLog(changed == 0 ? QStringLiteral("tunnel service command line updated")
                             : QStringLiteral("warning: ChangeServiceConfig failed (error %1)").arg(changed));
    }
    return true;
}

// Clears the way for a fresh entry: stop, kill if needed, delete. The failure actions a kill
// cleared are not restored here, as the second installAndStart round sets them again.
bool ScmTunnelServiceControl::recoverMarkedOrDisabled(ServiceManager& scm, int code)
{
    emitLog(QStringLiteral("tunnel service entry is marked/disabled (error %1) — recovering").arg(code));
    // sendStop runs before the wait begins, and its result tells waitStopped whether the stop must
    // be repeated. With pollMs at 250, 60 polls are at most about 15 seconds of pauses.
    waitStopped(scm, 60, sendStop(scm));
    if (killIfStillRunning(scm, QStringLiteral("orphan tier-2 reaped (pid %1)")) != 0) waitStopped(scm, 40);
    scm.deleteService(kServiceName);
    return true;
}

// Unlike recoverMarkedOrDisabled this keeps the entry and restarts it, deleting it only when the
// new start fails.
bool ScmTunnelServiceControl::replaceRunningDaemon(ServiceManager& scm)
{
    waitStopped(scm, 40, sendStop(scm));
    if (killIfStillRunning(scm, QStringLiteral("zombie tier-2 reaped (pid %1)")) != 0) {
        waitStopped(scm, 20);
        // killIfStillRunning emptied the failure actions; without this the restarted daemon would
        // run with none.
        scm.setFailureActions(kServiceName, kFailureActions);
    }
    const int code = scm.startService(kServiceName);
    if (code == 0) {
        emitLog(QStringLiteral("tunnel service restarted (fresh config)"));
        return true;
    }
    emitLog(QStringLiteral("StartService after restart failed (error %1)").arg(code));
    scm.deleteService(kServiceName);
    return false;
}

// True does not prove that the service stopped: it also comes back when the polls run out, so
// callers follow up with killIfStillRunning. With `polls` 2 there are three queries and two
// pauses, 500 ms at the default pollMs.
bool ScmTunnelServiceControl::waitStopped(ServiceManager& scm, int polls, int stopResult)
{
    for (int i = 0; i <= polls; ++i) {
        ServiceStatus status;
        if (scm.queryStatus(kServiceName, &status) != 0) return false;
        if (status.state == ServiceState::Stopped || i == polls) return true;
        // A daemon still activating cannot take the stop yet; once it runs it
        // can, and it must take its routes and policy down itself.
        if (stopResult == OrvoError::ServiceCannotAcceptControl && status.state == ServiceState::Running)
            stopResult = sendStop(scm);
        QThread::msleep(ulong(pollMs));
    }
    // Reached only with a negative `polls`, as the pass with i == polls returns.
    return true;
}

int ScmTunnelServiceControl::sendStop(ServiceManager& scm)
{
    return scm.controlService(kServiceName, ServiceControl::Stop);
}

// Returns the process id whether or not the termination worked, so a non-zero result tells the
// caller that the failure actions are cleared and another wait is due.
qint64 ScmTunnelServiceControl::killIfStillRunning(ServiceManager& scm, const QString& line)
{
    ServiceStatus status;
    if (scm.queryStatus(kServiceName, &status) != 0) return 0;
    if (status.state == ServiceState::Stopped || status.processId == 0) return 0;
    // A killed service counts as crashed: without this the manager would
    // bring back the very daemon being ended.
    scm.setFailureActions(kServiceName, FailureActions{});
    if (terminateProcess(status.processId).ok()) emitLog(line.arg(status.processId));
    return status.processId;
}

void ScmTunnelServiceControl::stopAndDelete()
{
    ServiceManager scm;
    if (scm.open(ServiceManager::AllAccess) != 0) return;
    // Opens the entry with just the rights used below; when it cannot be opened there is nothing
    // to stop, and the function ends without a log line.
    if (scm.openService(kServiceName,
                        ServiceRight::Delete | ServiceRight::Stop | ServiceRight::QueryStatus) != 0)
        return;
    QElapsedTimer clock;
    clock.start();
    // A failed status query skips both the kill and the delete.
    if (waitStopped(scm, 60, sendStop(scm))) {
        if (killIfStillRunning(scm, QStringLiteral("tier-2 zombie reaped on deactivate (pid %1)")) != 0)
            waitStopped(scm, 40);
        scm.deleteService(kServiceName);
    }
    emitLog(QStringLiteral("tunnel service stopped and deleted (stop wait %1 ms)").arg(clock.elapsed()));
}

// Missing is reported only when the manager says the entry does not exist. An unreachable manager,
// another query error and every state but Stopped, the pending ones included, give Other.
TunnelServiceControl::State ScmTunnelServiceControl::queryState()
{
    ServiceManager scm;
    if (scm.open(ServiceManager::Connect) != 0) return State::Other;
    ServiceStatus status;
    const int code = scm.queryStatus(kServiceName, &status);
    if (code == OrvoError::ServiceDoesNotExist) return State::Missing;
    if (code != 0) return State::Other;
    return status.state == ServiceState::Stopped ? State::Stopped : State::Other;
}
