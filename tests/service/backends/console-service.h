// End-to-end helpers: orvo-service --console with its default backend as a
// child process, and clients of its control pipe.
#pragma once

#include "common/frame-reader.h"
#include "common/interface-config.h"

#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>

#include <atomic>
#include <thread>

namespace OrvoTest {

class ConsoleService
{
public:
    ~ConsoleService();
    // Starts the program and waits until its control pipe answers.
    bool start(QString* why);
    // Asks it to quit and waits for it; its backend takes the tunnel down.
    void stop();
    // For initTestCase: root, the WireGuard lab's host checks and the private
    // namespace, and the supervisor program; false with the reason to skip.
    static bool prepareHost(QString* why);
    // For cleanupTestCase: stop() and the supervisor's shutdown, as root only.
    void stopWithSupervisor();
    QProcess process;
};

class ControlClient
{
public:
    bool connect();
    void send(const QJsonObject& frame);
    void activate(const OrvoProto::InterfaceConfig& profile, int attempt);
    // The next frame of `type` within `ms` (others before it are dropped), or empty.
    QJsonObject waitFor(const QString& type, int ms);
    QJsonObject status();

    QLocalSocket socket;

private:
    OrvoProto::FrameReader reader;
    QList<QJsonObject> pending;
};

// Sends a datagram every millisecond to the peer's port 9, straight out of the
// physical link: any that gets through while the tunnel is held shows up in
// the peer's counter.
class LeakProbe
{
public:
    LeakProbe();
    ~LeakProbe();
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};

private:
    std::thread thread;
};

// The tunnel daemon's process id, 0 when it does not run.
qint64 tunnelDaemonPid();

// True once the tunnel daemon's service record is gone within `ms`: the
// supervisor deletes it only after the stopped daemon's process has ended,
// so its kill switch, adapter and children are gone with it.
bool tunnelServiceGone(int ms);

} // namespace OrvoTest
