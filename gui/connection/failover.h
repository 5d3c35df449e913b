// Failover across protocol planes and servers. When a tunnel fails to come
// up or dies, and the user allowed it, a chain of candidates is built once
// per failure series (other planes of the same server, then other servers by
// latency, in an order that depends on whether the dead plane was UDP and
// whether its server went dark) and sent one by one with "fastHandshake".
// Events of older attempts are ignored. A plane that died quickly on a
// server that still answers gets a strike that puts it last for ten minutes;
// more than five switches in ten minutes end the run.
//
// GUI thread only. Everything outside (servers, settings, the pipe, toasts,
// the clock) goes through FailoverHost.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct FailoverPair
{
    QString path;
    QString plane;
    bool operator==(const FailoverPair&) const = default;
};

class FailoverHost
{
public:
    virtual ~FailoverHost() = default;

    virtual int currentAttempt() const = 0;
    virtual bool tunnelConnected() const = 0;
    virtual QDateTime tunnelUpSince() const = 0;
    virtual QJsonObject lastStatus() const = 0;
    virtual QString activeConfigPath() const = 0;
    virtual bool failoverEnabled() const = 0;
    virtual QDateTime now() const = 0;

    // Existing server files in list order.
    virtual QStringList serverFiles() const = 0;
    virtual bool serverFileExists(const QString& path) const = 0;
    // The file's profile, sealed or plain; empty when unreadable.
    virtual QJsonObject serverProfile(const QString& path) const = 0;
    // Lower first: latency, else the weights of an unmeasured or offline server.
    virtual int serverOrderKey(const QString& path) const = 0;
    virtual bool serverWentDark(const QString& path) const = 0;
    virtual QString nameForServer(const QString& path, const QJsonObject& profile) const = 0;
    virtual void mergeSettings(QJsonObject& profile) = 0;

    virtual void log(const QString& line) = 0;
    virtual void toast(const QString& text, int durationMs, bool error) = 0;
    virtual void applyDown() = 0;
    // Makes the file current (lastConfig too) and refreshes the drawer.
    virtual void makeCurrent(const QString& path) = 0;
    virtual void probeServersLatency() = 0;
    // Sends pendingProfile(); false when the pipe was down.
    virtual bool sendActivate() = 0;
    // Calls sendActivate() once after `delayMs`.
    virtual void retryLater(int delayMs) = 0;
};

class Failover
{
public:
    static constexpr int kRetryDelayMs = 700;
    static constexpr int kStrikeWindowMs = 600000;
    static constexpr int kStrikeSeconds = 600;
    static constexpr int kSwitchWindowSeconds = 600;
    static constexpr int kSwitchLimit = 5;

    explicit Failover(FailoverHost* host);

    void onTunnelFailed(const QString& reason, int attempt);
    // Steps after the caller's own "tunnel down" bookkeeping; -1: the pipe was lost.
    void onTunnelDown(int attempt);

    FailoverPair deadCandidate() const;
    void startFailover(bool wasUp, const FailoverPair& dead);
    bool tryFailover();

    // A user connect that reaches the pipe: drop any run; remember whether
    // failover was allowed for it.
    void resetForConnect(bool enabledAtConnect);
    void resetForDisconnect();
    // A connected status: the run is over. Returns the candidate's plane
    // when the tunnel that came up was a failover candidate, else empty.
    QString takeTunnelUp();
    // sendActivate()'s two outcomes.
    void markInFlight() { inFlight = true; }
    void abandon();

    const QJsonObject& pendingProfile() const { return pending; }
    const QList<FailoverPair>& chain() const { return candidates; }
    bool armed() const { return isArmed; }
    bool candidateInFlight() const { return inFlight; }
    int switchCount() const { return switches; }

private:
    struct Lists;
    static int failureCode(const QString& reason);
    bool ignoredAttempt(int code, int attempt);
    QString toastTextFor(int code) const;
    void strikeIfQuick(const FailoverPair& dead);
    Lists classify(const FailoverPair& dead) const;
    QList<FailoverPair> ordered(Lists lists, bool deadUdp, bool dark) const;
    int strikeToEnd(QList<FailoverPair>& pairs);
    void countSwitch(bool wasUp);
    QString chainLogLine(const FailoverPair& dead, bool limited, bool dark, int struck) const;
    bool nextCandidate(FailoverPair* pair, QJsonObject* candidate);
    QString candidateLabel(const FailoverPair& pair, const QJsonObject& display) const;
    void clearRun();

    FailoverHost* host;
    QList<FailoverPair> candidates;
    bool isArmed = false;
    bool udpSwitch = false;
    bool inFlight = false;
    bool atConnect = false;
    int retryCount = 0;
    QString plane;
    QJsonObject pending;
    QDateTime lastSwitchTime;
    int switches = 0;
    QHash<QString, QDateTime> penaltyMap; // "path|plane" -> struck until
};
