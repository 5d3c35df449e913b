#include "service/backends/tunnel-daemon.h"

#include "platform/error-codes.h"
#include "platform/file-access.h"
#include "platform/models/service-dispatcher.h"
#include "service/backends/backend-factory.h"
#include "service/backends/tunnel-config-file.h"
#include "service/backends/tunnel-event-server.h"
#include "service/backends/tunnel-service-control.h"
#include "service/core/logging-backend.h"
#include "service/core/service-log.h"
#include "service/core/vpn-backend.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMutex>

#include <memory>

using namespace OrvoPlatform;

namespace {

enum class Phase
{
    Starting, // before and during the backend's activation
    Running,  // the event loop runs or is about to
    Stopping,
};

// Process-wide state of the service main and the control handler; every
// change and its report happen under the lock.
QMutex stateLock;
QString configPath;
ServiceStatus status;
QCoreApplication* daemonApp = nullptr;
Phase phase = Phase::Starting;
bool stopRequested = false;
// Lives until the process ends, as the backends expect.
VpnBackend* daemonBackend = nullptr;

void reportLocked(ServiceState state, quint32 exitCode, quint32 waitHintMs)
{
    status.state = state;
    status.controlsAccepted = AcceptControl::Stop | AcceptControl::Shutdown;
    status.win32ExitCode = exitCode;
    status.waitHintMs = waitHintMs;
    ++status.checkPoint;
    ServiceDispatcher::reportStatus(status);
}

void report(ServiceState state, quint32 exitCode, quint32 waitHintMs)
{
    QMutexLocker lock(&stateLock);
    reportLocked(state, exitCode, waitHintMs);
}

// One line per start-up step, written as the step completes, so a daemon that
// hangs or dies part-way shows how far it came.
void logStep(const QString& step)
{
    logTunnelDaemonLine(QStringLiteral("tunneldaemon: ") + step);
}

void failInit(const QString& message)
{
    logTunnelDaemonInitFailure(message);
    report(ServiceState::Stopped, OrvoError::InvalidParameter, 3000);
}

// Reads the configuration and builds its backend; false after reporting the failure.
bool prepareBackend(OrvoProto::InterfaceConfig* profile)
{
    QString backendName;
    QString error;
    if (!OrvoService::TunnelConfigFile::read(configPath, profile, &backendName, &error)) {
        failInit(error);
        return false;
    }
    logStep(QStringLiteral("configuration read (backend \u00ab%1\u00bb)").arg(backendName));
    daemonBackend = OrvoService::makeBackend(backendName, OrvoService::BackendHost::TunnelDaemon);
    if (!daemonBackend) {
        failInit(QStringLiteral("unknown backend \u00ab%1\u00bb").arg(backendName));
        return false;
    }
    logStep(QStringLiteral("backend built"));
    return true;
}

// True when the loop should run; a stop that came during the activation is
// carried out now, so the backend is always deactivated before the stop.
bool enterRunning()
{
    QMutexLocker lock(&stateLock);
    if (stopRequested) {
        phase = Phase::Stopping;
        reportLocked(ServiceState::StopPending, 0, 5000);
        return false;
    }
    phase = Phase::Running;
    reportLocked(ServiceState::Running, 0, 0);
    return true;
}

// The control handler may reach the application only while it exists.
struct AppPublished
{
    explicit AppPublished(QCoreApplication* app)
    {
        QMutexLocker lock(&stateLock);
        daemonApp = app;
    }
    ~AppPublished()
    {
        QMutexLocker lock(&stateLock);
        daemonApp = nullptr;
    }
};

} // namespace

int runTunnelDaemon(const QString& path)
{
    {
        QMutexLocker lock(&stateLock);
        configPath = path;
    }
    const int code = ServiceDispatcher::run(TunnelServiceControl::kServiceName, tunnelServiceMain);
    if (code == 0) return 0;
    qCritical("tunneldaemon: StartServiceCtrlDispatcher failed (error %d)", code);
    return 1;
}

// A flat start-up that reports each stage, as the service control manager expects.
void tunnelServiceMain()
{
    if (!ServiceDispatcher::registerControlHandler(TunnelServiceControl::kServiceName,
                                                   tunnelServiceCtrlHandler)
             .ok())
        return;
    report(ServiceState::StartPending, 0, 8000);
    logStep(QStringLiteral("start pending"));
    static int argc = 1;
    static char name[] = "orvo-service";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const AppPublished published(&app);
    OrvoProto::InterfaceConfig profile;
    if (!prepareBackend(&profile)) return;
    auto server = std::make_unique<OrvoService::TunnelEventServer>(daemonBackend);
    QString error;
    if (!server->listen(&error)) {
        failInit(QStringLiteral("events: %1").arg(error));
        return;
    }
    logStep(QStringLiteral("event pipe published"));
    daemonBackend->activate(profile);
    logStep(QStringLiteral("backend activated"));
    if (enterRunning()) {
        logStep(QStringLiteral("running"));
        app.exec();
    }
    daemonBackend->deactivate();
    logStep(QStringLiteral("backend deactivated"));
    report(ServiceState::Stopped, 0, 3000);
    server.reset();
}

void tunnelServiceCtrlHandler(ServiceControl control)
{
    if (control != ServiceControl::Stop && control != ServiceControl::Shutdown) return;
    QMutexLocker lock(&stateLock);
    if (phase == Phase::Starting) {
        stopRequested = true; // the activation must finish first
        return;
    }
    if (phase != Phase::Running) return;
    phase = Phase::Stopping;
    reportLocked(ServiceState::StopPending, 0, 5000);
    if (daemonApp)
        QMetaObject::invokeMethod(
            daemonApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void logTunnelDaemonLine(const QString& text)
{
    // The log is shared with users: never follow a link planted in its place.
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
                         QLatin1Char(' ') + LoggingBackend::safeLogText(text) + QStringLiteral("\r\n");
    FileAccess::appendNoFollow(OrvoService::daemonLogPath(), line.toUtf8(), OrvoService::kServiceLogMode);
}

void logTunnelDaemonInitFailure(const QString& message)
{
    logTunnelDaemonLine(QStringLiteral("tunneldaemon init failed: ") + message);
    qCritical("tunneldaemon init failed: %s", qUtf8Printable(LoggingBackend::safeLogText(message)));
}
