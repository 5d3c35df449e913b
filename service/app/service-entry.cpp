/*
 * Builds what both run modes need and runs the console one. The arguments select a backend, a
 * driver client is set up, and an IpcServer is placed over the backend; runConsole then stays in
 * the Qt event loop until something quits it. The service mode goes to the dispatcher instead,
 * whose serviceMain calls the same helpers with the saved arguments.
 */
#include "service/app/service-entry.h"

#include "common/crash-handler.h"
#include "service/app/service-host.h"
#include "service/backends/backend-factory.h"
#include "service/core/ipc-server.h"
#include "service/core/service-log-sink.h"
#include "service/core/vpn-backend.h"
#include "service/net/split-tunnel-driver.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace OrvoService {

int savedArgc = 0;
char** savedArgv = nullptr;

QStringList argumentList(int argc, char** argv)
{
    QStringList list;
    for (int i = 1; i < argc; ++i)
        list.append(QString::fromLocal8Bit(argv[i]));
    return list;
}

VpnBackend* makeServiceBackend(const QStringList& arguments)
{
    QString selector;
    // No break, so the last match wins: "--backend=stub --backend=wintun" gives "wintun".
    for (const QString& arg : arguments) {
        if (arg.startsWith(QLatin1String("--backend="))) selector = arg.mid(int(qstrlen("--backend=")));
    }
    // Anything else, "tunnel" too, is the default.
    if (selector != QLatin1String("stub") && selector != QLatin1String("wintun"))
        selector = QStringLiteral("tunnel");
    return makeBackend(selector, BackendHost::MainService);
}

std::unique_ptr<SplitTunnelDriver> makeDriverClient()
{
    auto driver = std::make_unique<SplitTunnelDriver>();
    // Set before ensureInstalled, so that a failure there reaches the service log.
    driver->log = serviceLogSink;
    driver->ensureInstalled();
    return driver;
}

namespace {

int runConsole(int argc, char** argv)
{
    installCrashHandler(QStringLiteral("console"));
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    auto driver = makeDriverClient();
    std::unique_ptr<VpnBackend> backend(makeServiceBackend(argumentList(argc, argv)));
    auto server = std::make_unique<IpcServer>(backend.get());
    QString error;
    // Stays 1 when listen fails; otherwise the event loop's exit code replaces it.
    int result = 1;
    if (server->listen(&error)) {
        server->setQuitHandler([] { QCoreApplication::quit(); });
        std::fputs("[orvo-service] listening (console mode), Ctrl+C to stop\n", stdout);
        std::fflush(stdout);
        result = app->exec();
    } else {
        qCritical("IPC server failed to start: %s", qUtf8Printable(error));
    }
    // The server goes first because it holds the backend's raw pointer; the application object
    // outlives the other three.
    server.reset();
    backend.reset();
    driver.reset();
    app.reset();
    return result;
}

} // namespace

int runServiceOrConsole(bool service, int argc, char** argv)
{
    if (service) return runServiceDispatcher();
    return runConsole(argc, argv);
}

} // namespace OrvoService
