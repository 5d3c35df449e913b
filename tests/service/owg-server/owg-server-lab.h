// orvo-owg-server in the peer namespace of the two-host lab, with its plane
// configuration in a temporary folder: tunnel addresses from TEST-NET-2, the
// server at 198.51.100.1 on udp/51820. Shared by the end-to-end test and the
// throughput benchmark.
#pragma once

#include "common/interface-config.h"
#include "tests/support/net-lab.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QProcess;

namespace OrvoTest {

class OwgServerLab
{
public:
    static constexpr const char* kServerTunnel = "198.51.100.1";
    static constexpr int kPort = 51820;

    struct Peer
    {
        QString privateKey, publicKey, presharedKey;
        QString tunnelAddress; // 198.51.100.x
    };

    // One line of `orvo-owg-server show`.
    struct Status
    {
        QString endpoint;
        qint64 handshake = 0, rx = 0, tx = 0;
    };

    OwgServerLab() = default;
    OwgServerLab(const OwgServerLab&) = delete;
    OwgServerLab& operator=(const OwgServerLab&) = delete;
    ~OwgServerLab();

    // Inside the test's private namespace: the lab and the server's keys.
    bool start(QString* why);
    // A peer with fresh keys at 198.51.100.<host>.
    Peer makePeer(int host) const;
    // Writes awg.conf with these peers and the OWG keys `owgKeys` ("Jc = 3\n...", empty: plain WireGuard).
    bool writeConf(const QList<Peer>& peers, const QString& owgKeys);
    bool startServer(QString* why);
    // SIGHUP after writeConf, then waits until `show` lists exactly these peers.
    bool reload(const QList<Peer>& peers);
    // SIGTERM; true when the server ended cleanly.
    bool stopServer();
    QMap<QString, Status> show() const;
    QString serverLog() const;
    qint64 serverPid() const;

    // A profile for our client backend; `owgKeys` applied as the conf has them.
    OrvoProto::InterfaceConfig clientProfile(const Peer& peer, const QString& owgKeys) const;

    NetLab lab;
    QString serverPrivateKey, serverPublicKey;
    QString program;

private:
    QTemporaryDir dir;
    QProcess* server = nullptr;
    mutable QByteArray log;
};

} // namespace OrvoTest
