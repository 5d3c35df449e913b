/*
 * Registers, starts, removes and runs the main service. The admin calls work through a
 * ServiceManager and return 0 or 1 as the exit code, while the service itself runs in serviceMain,
 * which the dispatcher calls. serviceMain and serviceControlHandler share the status record, the
 * registered flag and the application pointer, and touch them under `statusLock`. A stop flows
 * from the handler as a queued quit to the event loop in serviceMain, which then reports Stopped
 * and takes its objects down. On systems run by systemd, installing and uninstalling also keep the
 * supervisor's boot unit in step.
 */
#include "service/app/service-host.h"

#include "common/crash-handler.h"
#include "common/frame-reader.h"
#include "platform/boot-unit.h"
#include "platform/error-codes.h"
#include "platform/file-access.h"
#include "platform/local-pipe.h"
#include "platform/models/service-dispatcher.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "service/app/service-entry.h"
#include "service/core/ipc-server.h"
#include "service/core/service-log.h"
#include "service/core/vpn-backend.h"
#include "service/net/split-tunnel-driver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QMutex>
#include <QThread>

#include <cstdio>
#include <memory>

using namespace OrvoPlatform;

namespace OrvoService {

const QString kServiceName = QStringLiteral("ORVO-service");

namespace {

const QString kDisplayName = QStringLiteral("ORVO VPN service");
const QString kServiceSddl = QStringLiteral("D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;LCRP;;;IU)");
const FailureActions kFailureActions{100, {2000, 2000, 2000}};

// The one status record, shared by serviceMain and the control handler; each
// change is reported under the lock so a stop cannot interleave with "running".
QMutex statusLock;
ServiceStatus status;
bool statusRegistered = false;
// Borrowed from serviceMain's local `app`: set once that exists, cleared before it is destroyed,
// and null means there is no loop to quit.
QCoreApplication* serviceApp = nullptr;

// The caller must hold `statusLock`. It is not recursive, so calling report() from inside a locked
// block would deadlock.
void reportLocked(ServiceState state, quint32 waitHintMs)
{
    status.state = state;
    status.controlsAccepted = AcceptControl::Stop | AcceptControl::Shutdown;
    status.win32ExitCode = 0;
    status.waitHintMs = waitHintMs;
    ++status.checkPoint;
    // Until the control handler is registered the record changes only in memory.
    if (statusRegistered) ServiceDispatcher::reportStatus(status);
}

void report(ServiceState state, quint32 waitHintMs)
{
    QMutexLocker lock(&statusLock);
    reportLocked(state, waitHintMs);
}

void print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

bool openManager(ServiceManager& scm)
{
    const int code = scm.open(ServiceManager::AllAccess);
    if (code != 0) qCritical("OpenSCManager failed (error %d) \u2014 run elevated", code);
    return code == 0;
}

ServiceConfig mainServiceConfig(const QString& program)
{
    ServiceConfig config;
    config.name = kServiceName;
    config.displayName = kDisplayName;
    config.type = ServiceType::OwnProcess;
    config.startType = StartType::Auto;
    // The quotes keep a path with spaces in one piece: /opt/my vpn/orvo-service becomes "/opt/my
    // vpn/orvo-service" --service. bringUpToDate compares this text as a whole, so any change to
    // its form rewrites existing registrations on the next install.
    config.commandLine = QStringLiteral("\"%1\" --service").arg(program);
    return config;
}

// A privileged service must never run a program that another user can swap.
bool safeToRegister(const QString& program)
{
    // The folder counts as well, since whoever can write to it can replace the file whatever the
    // file's own mode.
    if (!FileAccess::writableByOthers(program) &&
        !FileAccess::writableByOthers(QFileInfo(program).absolutePath()))
        return true;
    qCritical("refusing to register %s: the program or its folder is writable by other users",
              qUtf8Printable(program));
    return false;
}

// An existing registration keeps everything but a command line that points elsewhere.
void bringUpToDate(ServiceManager& scm, const ServiceConfig& wanted)
{
    ServiceConfig current;
    // A registration that cannot be queried is left alone, without a message.
    if (scm.queryConfig(kServiceName, &current) != 0 || current.commandLine == wanted.commandLine) return;
    // Edits the queried copy, so a start type or display name changed since the install survives.
    current.commandLine = wanted.commandLine;
    const int code = scm.changeConfig(kServiceName, current);
    if (code != 0) {
        qWarning("ChangeServiceConfig failed (error %d)", code);
        return;
    }
    print(QStringLiteral("[orvo-service] registration updated: %1\n").arg(wanted.commandLine));
}

// Created, written and given the users' access once per start; the line goes
// in directly, without the roll-over check.
void prepareDaemonLog()
{
    const QString dir = programDataDir();
    ensureDir(dir);
    const QString path = daemonLogPath();
    // Done before the append below, so this start's line is not written under the old mode.
    FileAccess::ensureFileMode(path, kServiceLogMode); // also a file left 0644 by an older version
    QString details;
    const bool ok = grantUsersLogAccess(path, &details);
    const QString line =
        QDateTime::currentDateTime().toString(Qt::ISODate) + QStringLiteral(" logperms: grant Users RW ") +
        (ok ? QStringLiteral("OK") : QStringLiteral("FAILED")) + QStringLiteral(" | ") + details;
    FileAccess::appendNoFollow(path, line.toUtf8() + "\r\n");
}

// Tells a console instance on the control pipe to quit; the service ignores it.
void askConsoleInstanceToQuit()
{
    std::unique_ptr<QCoreApplication> app;
    // QCoreApplication refers to argc and argv for as long as it lives, so they must outlast it.
    static int argc = 1;
    static char name[] = "orvo-service";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    QLocalSocket socket;
    socket.connectToServer(LocalPipe::socketPath(IpcServer::kPipeName));
    // No connection within 1.5 s is taken to mean there is no instance to stop, which is no error.
    if (!socket.waitForConnected(1500)) return;
    socket.write(OrvoProto::encodeFrame({{"type", "quit"}}));
    socket.flush();
    socket.waitForBytesWritten(1000);
    if (socket.state() == QLocalSocket::ConnectedState) socket.waitForDisconnected(3000);
    print(QStringLiteral("[orvo-service] legacy console instance asked to quit\n"));
}

int waitForRunning(ServiceManager& scm)
{
    // 60 polls 250 ms apart give the service about 15 s. A state other than StartPending, such as
    // Stopped after a failed start, ends the wait at once.
    for (int i = 0; i < 60; ++i) {
        ServiceStatus s;
        if (scm.queryStatus(kServiceName, &s) != 0) break;
        if (s.state == ServiceState::Running) {
            print(QStringLiteral("[orvo-service] running\n"));
            return 0;
        }
        if (s.state != ServiceState::StartPending) break;
        QThread::msleep(250);
    }
    qCritical("service did not reach RUNNING state");
    return 1;
}

} // namespace

int runServiceDispatcher()
{
    const int code = ServiceDispatcher::run(kServiceName, serviceMain);
    if (code == 0) return 0;
    qCritical("StartServiceCtrlDispatcher failed (error %d) \u2014 are you running as a service?", code);
    return 1;
}

void applyServiceDacl(ServiceManager& scm)
{
    ServiceAccessRule rule;
    if (!rule.parse(kServiceSddl)) {
        qWarning("service DACL build failed (error %d)", int(OrvoError::InvalidSecurityDescriptor));
        return;
    }
    if (const int code = scm.setAccessRule(kServiceName, rule); code != 0)
        qWarning("SetServiceObjectSecurity failed (error %d)", code);
}

namespace {

// The supervisor program the service manager starts: $ORVO_SCM_PROGRAM, else beside us.
QString supervisorProgram()
{
    // An empty variable counts as unset. With the program in /opt/orvo the default is
    // /opt/orvo/orvo-scm.
    const QString over = qEnvironmentVariable("ORVO_SCM_PROGRAM");
    return over.isEmpty() ? OrvoPlatform::applicationDir() + QStringLiteral("/orvo-scm") : over;
}

// Where systemd is PID 1 nothing else starts the supervisor after a reboot.
void installBootUnit()
{
    if (!OrvoPlatform::BootUnit::systemdRuns()) return;
    // A failure here only warns, so installService still returns 0 without the boot unit.
    if (const Result rc = OrvoPlatform::BootUnit::install(supervisorProgram()); !rc.ok()) {
        qWarning("warning: %s not enabled - %s", OrvoPlatform::BootUnit::kUnitName,
                 qUtf8Printable(rc.text()));
        return;
    }
    print(QStringLiteral("[orvo-service] starts at boot: %1\n").arg(OrvoPlatform::BootUnit::unitPath()));
}

// A record the supervisor acts on at boot, other than the one being deleted
// (the supervisor's record files); a driver's record starts nothing by itself.
bool otherServiceRecorded()
{
    const QDir records(OrvoPlatform::programDataDir() + QStringLiteral("/services"));
    for (const QString& file : records.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile f(records.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QJsonObject record = QJsonDocument::fromJson(f.readAll()).object();
        const ServiceConfig c = ServiceConfig::fromJson(record.value(QLatin1String("config")).toObject());
        // This service's own record may still be there, as its deletion completes only after it
        // has stopped; it must not keep the boot unit alive.
        if (c.name.isEmpty() || c.name == kServiceName ||
            record.value(QLatin1String("deletePending")).toBool())
            continue;
        // With only this service and a driver recorded, the result is false and the unit goes.
        if (c.type != OrvoPlatform::ServiceType::KernelDriver) return true;
    }
    return false;
}

void removeBootUnit()
{
    if (!OrvoPlatform::BootUnit::systemdRuns() || !QFileInfo::exists(OrvoPlatform::BootUnit::unitPath()))
        return;
    if (otherServiceRecorded()) {
        print(QStringLiteral("[orvo-service] %1 kept: other services are registered\n")
                  .arg(QLatin1String(OrvoPlatform::BootUnit::kUnitName)));
        return;
    }
    if (const Result rc = OrvoPlatform::BootUnit::uninstall(); !rc.ok()) {
        qWarning("warning: %s not removed - %s", OrvoPlatform::BootUnit::kUnitName,
                 qUtf8Printable(rc.text()));
        return;
    }
    print(QStringLiteral("[orvo-service] no longer starts at boot\n"));
}

} // namespace

int installService()
{
    QString program;
    if (const Result found = executablePath(&program); !found.ok()) {
        qCritical("GetModuleFileName failed (error %d)", found.code());
        return 1;
    }
    ServiceManager scm;
    // Both checks come before anything is changed, so a refusal leaves the registration as it was.
    if (!openManager(scm) || !safeToRegister(program)) return 1;
    const ServiceConfig config = mainServiceConfig(program);
    const int code = scm.createService(config);
    // Makes a repeated install succeed: access list, command line and boot unit are refreshed, the
    // failure actions are left as they are.
    if (code == OrvoError::ServiceExists) {
        print(QStringLiteral("[orvo-service] already installed: %1\n").arg(kServiceName));
        applyServiceDacl(scm);
        bringUpToDate(scm, config);
        installBootUnit();
        return 0;
    }
    if (code != 0) {
        qCritical("CreateService failed (error %d)", code);
        return 1;
    }
    scm.setFailureActions(kServiceName, kFailureActions);
    applyServiceDacl(scm);
    print(
        QStringLiteral("[orvo-service] installed: %1 (auto start, restart on failure)\n").arg(kServiceName));
    installBootUnit();
    return 0;
}

int uninstallService()
{
    ServiceManager scm;
    if (!openManager(scm)) return 1;
    if (const int code = scm.openService(kServiceName, ServiceRight::Delete | ServiceRight::Stop);
        code != 0) {
        qCritical("OpenService failed (error %d)", code);
        return 1;
    }
    // The result is ignored, because a service that is not running cannot be stopped and must
    // still be deletable.
    scm.controlService(kServiceName, ServiceControl::Stop); // no wait: deletion completes once it stopped
    if (const int code = scm.deleteService(kServiceName); code != 0) {
        qCritical("DeleteService failed (error %d)", code);
        return 1;
    }
    print(QStringLiteral("[orvo-service] uninstalled\n"));
    // Comes after the deletion, so a failed one leaves the boot unit in place.
    removeBootUnit();
    return 0;
}

int installAndStartService()
{
    // Only runConsole gives its server a quit handler, so a running service survives this and
    // startService then finds it already running.
    askConsoleInstanceToQuit();
    QThread::msleep(500);
    if (installService() != 0) return 1;
    ServiceManager scm;
    if (!openManager(scm)) return 1;
    if (const int code = scm.openService(kServiceName, ServiceRight::Start | ServiceRight::QueryStatus);
        code != 0) {
        qCritical("OpenService failed (error %d)", code);
        return 1;
    }
    const int code = scm.startService(kServiceName);
    if (code != 0 && code != OrvoError::ServiceAlreadyRunning) {
        qCritical("StartService failed (error %d)", code);
        return 1;
    }
    return waitForRunning(scm);
}

void serviceControlHandler(ServiceControl control)
{
    if (control != ServiceControl::Stop && control != ServiceControl::Shutdown) return;
    QMutexLocker lock(&statusLock);
    // A repeated stop finds StopPending and ends here, so the quit is posted once.
    if (status.state != ServiceState::Running) return;
    reportLocked(ServiceState::StopPending, 5000);
    // Queued, so the handler returns at once and the quit runs on the application's thread. One
    // posted between the Running report and exec() waits in the event queue and takes effect when
    // the loop starts.
    if (serviceApp)
        QMetaObject::invokeMethod(
            serviceApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

// A flat start-up that reports each stage, as the service control manager expects.
void serviceMain()
{
    {
        QMutexLocker lock(&statusLock);
        statusRegistered =
            ServiceDispatcher::registerControlHandler(kServiceName, serviceControlHandler).ok();
        if (!statusRegistered) return;
    }
    report(ServiceState::StartPending, 5000);
    installCrashHandler(QStringLiteral("tunneldaemon"));

    // The Qt object gets a fixed name only; the real options are read from savedArgv below.
    static int argc = 1;
    static char name[] = "orvo-service";
    static char* argv[] = {name, nullptr};
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    {
        QMutexLocker lock(&statusLock);
        serviceApp = app.get();
    }
    auto driver = makeDriverClient();
    std::unique_ptr<VpnBackend> backend(makeServiceBackend(argumentList(savedArgc, savedArgv)));
    auto server = std::make_unique<IpcServer>(backend.get());
    QString error;
    // qFatal aborts the process, so Running below is reported only with a listening server.
    if (!server->listen(&error)) qFatal("IPC server failed to start: %s", qUtf8Printable(error));
    prepareDaemonLog();
    report(ServiceState::Running, 0);

    app->exec();

    {
        // State and pointer change together under the lock, so a late stop sees Stopped and cannot
        // post to an application about to be destroyed.
        QMutexLocker lock(&statusLock);
        reportLocked(ServiceState::Stopped, 3000);
        serviceApp = nullptr;
    }
    // The reverse of construction, as the server uses the backend; `app` follows when the function
    // returns.
    server.reset();
    backend.reset();
    driver.reset();
}

} // namespace OrvoService
