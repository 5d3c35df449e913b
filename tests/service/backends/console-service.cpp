/*
 * Runs orvo-service as a child process and talks to it over its control pipe for end-to-end tests.
 * A test calls prepareHost first, then start, and then drives the service with a ControlClient,
 * which sends JSON frames and picks the answers by type. The free functions ask the service
 * supervisor about the tunnel daemon, which is a process separate from the console. LeakProbe
 * sends traffic from a thread of its own for as long as it exists. At the end stopWithSupervisor
 * takes everything down, the console before the supervisor.
 */
#include "tests/service/backends/console-service.h"

#include "platform/error-codes.h"
#include "platform/local-pipe.h"
#include "platform/models/service-manager.h"
#include "tests/service/wg/wg-server-lab.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace OrvoTest {

ConsoleService::~ConsoleService()
{
    stop();
}

bool ConsoleService::start(QString* why)
{
    // The child's errors appear directly in the test's output, where they help to explain a
    // failure.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(programPath("orvo-service"), {"--console"});
    if (!process.waitForStarted(5000)) {
        *why = QStringLiteral("orvo-service did not start");
        return false;
    }
    const QString pipe = OrvoPlatform::LocalPipe::socketPath(QStringLiteral("orvo"));
    // Each probe may take up to 100 ms, and between probes qWaitFor keeps the event loop running.
    if (QTest::qWaitFor([&] { return OrvoPlatform::LocalPipe::isAnswering(pipe, 100); }, 5000)) return true;
    *why = QStringLiteral("control pipe never answered");
    return false;
}

void ConsoleService::stop()
{
    // Makes repeated calls harmless: the destructor calls stop() again after stopWithSupervisor.
    if (process.state() == QProcess::NotRunning) return;
    ControlClient c;
    if (c.connect()) c.send({{"type", "quit"}});
    // If the quit frame could not be sent, this waits the full 30 seconds before it kills the
    // process.
    if (!process.waitForFinished(30000)) process.kill();
}

bool ConsoleService::prepareHost(QString* why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("only root runs services");
        return false;
    }
    if (!WgServerLab::prepareHost(why)) return false;
    qputenv("ORVO_SCM_PROGRAM", QFile::encodeName(programPath("orvo-scm")));
    return true;
}

void ConsoleService::stopWithSupervisor()
{
    if (::geteuid() != 0) return;
    // The console goes first, so that the supervisor is still there while the backend takes the
    // tunnel down.
    stop();
    OrvoPlatform::ServiceManager scm;
    if (scm.open(OrvoPlatform::ServiceManager::AllAccess) == 0) scm.shutdownSupervisor();
}

bool ControlClient::connect()
{
    socket.connectToServer(OrvoPlatform::LocalPipe::socketPath(QStringLiteral("orvo")));
    return socket.waitForConnected(2000);
}

void ControlClient::send(const QJsonObject& frame)
{
    socket.write(OrvoProto::encodeFrame(frame));
    socket.flush();
}

void ControlClient::activate(const OrvoProto::InterfaceConfig& profile, int attempt)
{
    QJsonObject frame = profile.toJson();
    // insert replaces an existing key, so these two values win over anything of the same name in
    // the profile.
    frame.insert("type", "activate");
    frame.insert("attempt", attempt);
    send(frame);
}

QJsonObject ControlClient::waitFor(const QString& type, int ms)
{
    QElapsedTimer t;
    t.start();
    // Queued frames are looked at before new ones are read. Frames that arrive in the last pass
    // stay in pending for the next call.
    while (t.elapsed() < ms) {
        while (!pending.isEmpty()) {
            const QJsonObject frame = pending.takeFirst();
            if (frame.value("type").toString() == type) return frame;
        }
        QTest::qWait(20);
        for (const QByteArray& f : reader.feed(socket.readAll()))
            pending.append(QJsonDocument::fromJson(f).object());
    }
    return {};
}

// Frames queued ahead of the reply are dropped, so a test that needs one of them must wait for it
// before asking for the status.
QJsonObject ControlClient::status()
{
    send({{"type", "status"}});
    return waitFor(QStringLiteral("status"), 3000);
}

// The result is also 0 when the supervisor cannot be reached or does not know the service.
qint64 tunnelDaemonPid()
{
    OrvoPlatform::ServiceManager scm;
    OrvoPlatform::ServiceStatus s;
    if (scm.open(OrvoPlatform::ServiceManager::Connect) != 0) return 0;
    if (scm.queryStatus(QStringLiteral("ORVOWGTunnel$ORVO"), &s) != 0) return 0;
    return s.state == OrvoPlatform::ServiceState::Running ? s.processId : 0;
}

LeakProbe::LeakProbe()
{
    thread = std::thread([this] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(9);
        ::inet_pton(AF_INET, NetLab::kPeer4, &to.sin_addr);
        while (!stop) {
            ::sendto(fd, "leak", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            // Counts attempts: the result of sendto is not looked at, so blocked datagrams are
            // included.
            ++sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::close(fd);
    });
}

LeakProbe::~LeakProbe()
{
    // Has to come before the join, which would otherwise wait forever; destroying a thread that
    // was not joined would end the program.
    stop = true;
    thread.join();
}

bool tunnelServiceGone(int ms)
{
    OrvoPlatform::ServiceManager scm;
    // A supervisor that cannot be opened gives false, since nothing is then known about the
    // record.
    if (scm.open(OrvoPlatform::ServiceManager::AllAccess) != 0) return false;
    return QTest::qWaitFor(
        [&] {
            return scm.openService(QStringLiteral("ORVOWGTunnel$ORVO"),
                                   OrvoPlatform::ServiceRight::QueryStatus) == OrvoError::ServiceDoesNotExist;
        },
        ms);
}

} // namespace OrvoTest
