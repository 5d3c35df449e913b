// A WireGuard server for end-to-end tests: the two-host lab with Debian's
// wireguard-go and wg running in the peer namespace, tunnel addresses from
// TEST-NET-2, and the client profile that reaches it.
#pragma once

#include "common/interface-config.h"
#include "tests/support/net-lab.h"

#include <QString>
#include <QTemporaryDir>

class QProcess;

namespace OrvoTest {

class WgServerLab
{
public:
    static constexpr const char* kServerTunnel = "198.51.100.1";
    static constexpr const char* kClientTunnel = "198.51.100.2";
    static constexpr int kPort = 51820;

    WgServerLab() = default;
    WgServerLab(const WgServerLab&) = delete;
    WgServerLab& operator=(const WgServerLab&) = delete;
    ~WgServerLab();

    // For initTestCase: checks for wireguard-go and wg, then enters the test's
    // private namespace; false with the reason to skip otherwise.
    static bool prepareHost(QString* why);
    // Call from inside the test's private namespace. Starts the lab and the
    // server, which accepts the client key made here.
    bool start(QString* why);
    // SIGKILL to the server process; its interface goes with it.
    void killServer();
    bool serverRunning() const;

    // A profile for our backend with the client's keys.
    OrvoProto::InterfaceConfig clientProfile() const;
    // "wg show <interface> <what>" in the peer.
    QByteArray show(const QString& what) const;

    // wg genkey / wg pubkey.
    static QString generateKey();
    static QString publicKey(const QString& privateKey);
    // Starts wireguard-go with interface `name` in the namespace `netns` (empty:
    // the caller's) and waits until wg can talk to it.
    static QProcess* startWireguardGo(const QString& netns, const QString& name, QString* why);
    // Runs "wg set <name> ..." with the private key given through a file.
    static bool setInterface(const QString& netns, const QString& name, const QString& privateKey,
                             const QStringList& rest);

    NetLab lab;
    QString interfaceName;
    QString serverPrivateKey, serverPublicKey;
    QString clientPrivateKey, clientPublicKey;

private:
    QProcess* server = nullptr;
};

} // namespace OrvoTest
