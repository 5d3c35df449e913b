#include "service/backends/tunnel-daemon.h"

#include "platform/error-codes.h"
#include "platform/file-access.h"
#include "platform/models/service-dispatcher.h"
#include "service/backends/ipsec-backend.h"
#include "service/backends/openvpn-backend.h"
#include "service/backends/tunnel-config-file.h"
#include "service/backends/tunnel-event-server.h"
#include "service/backends/tunnel-service-control.h"
#include "service/backends/xray-backend.h"
#include "service/core/service-log.h"
#include "service/core/vpn-backend.h"
#include "service/wg/awg-backend.h"
#include "service/wg/wintun-backend.h"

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
    daemonBackend = OrvoService::makeTunnelBackend(backendName);
    if (!daemonBackend) {
        failInit(QStringLiteral("unknown backend \u00ab%1\u00bb").arg(backendName));
        return false;
    }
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
    daemonBackend->activate(profile);
    if (enterRunning()) app.exec();
    daemonBackend->deactivate();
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

void logTunnelDaemonInitFailure(const QString& message)
{
    // The log is shared with users: never follow a link planted in its place.
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
                         QStringLiteral(" tunneldaemon init failed: ") + message + QStringLiteral("\r\n");
    FileAccess::appendNoFollow(OrvoService::daemonLogPath(), line.toUtf8(), OrvoService::kServiceLogMode);
    qCritical("tunneldaemon init failed: %s", qUtf8Printable(message));
}

namespace OrvoService {

VpnBackend* makeTunnelBackend(const QString& name)
{
    if (name == QLatin1String("awg")) return new AwgBackend;
    if (name == QLatin1String("wintun")) return new WintunBackend;
    if (name == QLatin1String("ipsec")) return new IpsecBackend;
    if (name == QLatin1String("openvpn")) return new OpenVpnBackend;
    if (name == QLatin1String("xray")) return new XrayBackend;
    return nullptr;
}

} // namespace OrvoService
