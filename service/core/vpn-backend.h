// The contract every tunnel backend implements and the pipe server drives.
#pragma once

#include "common/control-protocol.h"
#include "common/interface-config.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

// What a kill switch held beside a backend's own must let through while
// its tunnel is up, so that it stops nothing the backend's switch lets out:
// the tunnel interface, the server endpoint and IPsec's protocols to it.
struct TunnelPermits
{
    quint64 tunnelLuid = 0; // 0: the backend holds no kill switch
    QString server;         // an IPv4 or IPv6 literal
    quint16 serverPort = 0;
    bool ipsec = false;
};

class VpnBackend : public QObject
{
    Q_OBJECT
public:
    explicit VpnBackend(QObject* parent = nullptr) : QObject(parent) {}
    ~VpnBackend() override = default;

    virtual void activate(const OrvoProto::InterfaceConfig& config) = 0;
    virtual void deactivate() = 0;
    // Base keys: connected, state ("connected", "handshaking", "disconnected"),
    // backend, server, rxBytes, txBytes; each backend adds its own.
    virtual QJsonObject status() = 0;
    // The log lines joined by "\n".
    virtual QString logs() = 0;
    virtual void cleanLogs() = 0;
    // The attempt number that belongs to the events emitted now.
    virtual int attempt() { return 0; }
    // Asked on the backend's own thread as `connected` is delivered there;
    // none by default.
    virtual TunnelPermits tunnelPermits() { return {}; }

protected:
    // The keys every status starts with: "connected", and "state" as
    // "connected", "handshaking" (up, not yet connected) or "disconnected".
    static QJsonObject baseStatus(bool isConnected, bool up)
    {
        namespace State = OrvoProto::TunnelState;
        return {{OrvoProto::StatusKey::Connected, isConnected},
                {OrvoProto::StatusKey::State, isConnected ? State::Connected
                                              : up        ? State::Handshaking
                                                          : State::Disconnected}};
    }

signals:
    void connected(const QString& pubkey);
    void disconnected();
    void backendFailure(int errorCode);
};
