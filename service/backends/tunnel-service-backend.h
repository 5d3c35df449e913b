// The main service's backend: runs each tunnel in the tunnel daemon service,
// relays the daemon's events from \\.\pipe\orvo-tunnel, and keeps traffic
// blocked while a crashed daemon is restarted and adopted again.
#pragma once

#include "service/core/logging-backend.h"

#include <QHostAddress>
#include <QStringList>
#include <QTimer>

#include <memory>

struct LogMailbox;
struct CrashPermits;
class CrashGuard;
class QLocalSocket;
class TunnelServiceControl;

class TunnelServiceBackend : public LoggingBackend
{
    Q_OBJECT
public:
    // The delays of the relay and of crash recovery.
    struct Timings
    {
        int checkMs = 300;    // pipe and service check while not connected
        int readoptMs = 3500; // pipe loss to re-adoption
        int retryMs = 3000;   // failure during re-adoption to the next try
        int giveUpMs = 20000; // re-adoption to giving up
    };

    // The service control manager and network control of this machine.
    explicit TunnelServiceBackend(QObject* parent = nullptr);
    // Stand-ins for both, and other delays (tests).
    TunnelServiceBackend(std::unique_ptr<TunnelServiceControl> control, std::unique_ptr<CrashGuard> guard,
                         Timings timings, QObject* parent = nullptr);
    ~TunnelServiceBackend() override;

    void activate(const OrvoProto::InterfaceConfig& config) override;
    void deactivate() override;
    QJsonObject status() override;
    int attempt() override;

    bool installAndStartTunnelService(QString* error, bool retry);

private:
    void takeOverEarlierTunnel();
    void failStart(int code);
    void sweepDnsPolicy(const QString& reason, int attempts, int delayMs);
    void connectEventPipe();
    void dropEventSocket();
    void onPipeConnected(QLocalSocket* socket);
    void onCheck(QLocalSocket* socket, QTimer* timer);
    void onReadyRead(QLocalSocket* socket);
    void handleFrame(const QByteArray& frame);
    void onTunnelConnected(const QString& pubkey);
    void onTunnelDisconnected();
    void onTunnelFailure(int code);
    void onPipeLost(QLocalSocket* socket);
    void notePermits(const QJsonObject& permits);
    bool crashKillSwitchWanted() const;
    CrashPermits crashPermits() const;
    void armCrashKillSwitch();
    void engageCrashKillSwitch();
    void engageCrashBlackhole();
    void releaseCrashGuard();
    void onReadopt();
    void onRetry();
    void onGiveUp();
    void endRecovery();
    void removeOrphanRoutes();
    void stopRecoveryTimers();

    std::unique_ptr<TunnelServiceControl> control;
    std::unique_ptr<CrashGuard> guard;
    Timings timings;
    bool active = false;
    bool tunnelUp = false;
    bool reAdopting = false;
    bool deactivating = false;
    double receivedBytes = 0;
    double sentBytes = 0;
    int attemptValue = 0;
    int ignoredAttempt = 0;
    bool ignoringAttempt = false;
    OrvoProto::InterfaceConfig profile;
    // What the daemon's kill switch lets through, from its "connected"; kept
    // through a crash for the crash form and the re-adoption.
    TunnelPermits daemonPermits;
    QString configPath;
    QLocalSocket* eventSocket = nullptr;
    QTimer readoptTimer;
    QTimer retryTimer;
    // One per recovery series: armed by its first re-adoption, never re-armed
    // by retries or repeated pipe losses, so the series always ends.
    QTimer giveUpTimer;
    // Lets the sweep thread hand its lines over only while this object lives.
    std::shared_ptr<LogMailbox> mailbox;
};
