// The main service's hold on the tunnel daemon service "ORVOWGTunnel$ORVO"
// through the service control manager. An interface so the backend's relay
// and recovery can be exercised with a scripted service.
#pragma once

#include <QString>

#include <functional>

class TunnelServiceControl
{
public:
    enum class State
    {
        Stopped, // registered and stopped
        Missing, // no such service (1060)
        Other,   // starting, running, stopping, or the manager could not be asked
    };

    static inline const QString kServiceName = QStringLiteral("ORVOWGTunnel$ORVO");
    static inline const QString kDisplayName = QStringLiteral("ORVO VPN (tunnel)");

    virtual ~TunnelServiceControl() = default;

    // Creates or reopens the service for `configPath`, sets its failure
    // actions and starts it, replacing a daemon that still runs. True when
    // started; a failed start leaves no service entry. `error` gets "scm" only
    // when the entry could be neither created nor opened.
    virtual bool installAndStart(const QString& configPath, QString* error, bool retry) = 0;
    // Stops the service (killing a daemon that does not stop) and deletes it.
    virtual void stopAndDelete() = 0;
    virtual State queryState() = 0;

    // Receives every step's log line.
    std::function<void(const QString&)> log;
};
