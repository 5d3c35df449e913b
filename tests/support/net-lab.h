// A two-host network for tests: the test process (already in its private
// namespace) and a named peer namespace, joined by a veth pair, with addresses
// from the documentation ranges. Everything is removed on destruction.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

namespace OrvoTest {

class NetLab
{
public:
    // Addresses on the link; the test side is .1 / ::1, the peer .2 / ::2.
    static constexpr const char* kLocal4 = "192.0.2.1";
    static constexpr const char* kPeer4 = "192.0.2.2";
    static constexpr const char* kLocal6 = "2001:db8:1::1";
    static constexpr const char* kPeer6 = "2001:db8:1::2";
    static constexpr const char* kLocalLink = "lab0";
    static constexpr const char* kPeerLink = "lab1";

    NetLab() = default;
    NetLab(const NetLab&) = delete;
    NetLab& operator=(const NetLab&) = delete;
    ~NetLab();

    // Call from inside the test's private namespace (enterPrivateNetworkNamespace).
    // With `defaultRoute`, the test side routes everything via the peer, as a LAN gateway.
    // Returns once the peer answers over IPv4 and IPv6.
    bool start(QString* why, bool defaultRoute = true);

    QString peerNamespace() const { return peer; }

    // Runs a command in the test's namespace; returns its exit code, output in `out`.
    static int run(const QStringList& command, QByteArray* out = nullptr);
    // Only the command's output.
    static QByteArray output(const QStringList& command);
    // One echo with a 1 s wait; `extra` options go before the target.
    static bool ping(const QString& target, const QStringList& extra = {});
    // The same inside the peer namespace.
    int runInPeer(const QStringList& command, QByteArray* out = nullptr) const;
    // Starts a long-running command in the peer; the caller owns the process.
    QProcess* startInPeer(const QStringList& command) const;

private:
    bool waitUntilAnswering(QString* why) const;

    QString peer;
};

} // namespace OrvoTest
