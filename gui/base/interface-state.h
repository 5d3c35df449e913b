// What several interface subsystems read about the session: whether the tunnel
// is up and the attempt counter of activations (the current server is the
// ServerCatalog's). One
// object owned by the main window; readers follow its signals instead of
// keeping flags of their own.
#pragma once

#include <QObject>
#include <QString>

class InterfaceState : public QObject
{
    Q_OBJECT
public:
    // The highest attempt number; the seed is drawn from 1..kMaxAttemptSeed.
    static constexpr int kMaxAttemptSeed = 0x3FFFFFFF;

    explicit InterfaceState(QObject* parent = nullptr);

    // The last applied service status said connected.
    bool tunnelConnected() const { return tunnelUp; }
    void setTunnelConnected(bool up);

    // The attempt number of the last activation sent.
    int attempt() const { return lastAttempt; }
    // A uniformly random start in 1..kMaxAttemptSeed from the system generator.
    void seedAttempts();
    void seedAttempts(int value) { lastAttempt = value; }
    // The number the next activation carries.
    int nextAttempt();

signals:
    void tunnelConnectedChanged(bool up);

private:
    bool tunnelUp = false;
    int lastAttempt = 0;
};
