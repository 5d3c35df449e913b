// The connection state the home page, the caption dot and the tray show,
// recomputed from the flags on every change, and the connected clock behind
// the uptime tile. The clock starts at the first "Connected" and survives
// status refreshes and the busy states; only "Disconnected" stops it.
#pragma once

#include "gui/base/connection-state.h"

#include <QDateTime>
#include <QString>

class ConnectionDisplay
{
public:
    // The connect control's states, as the orb paints them (gui/base's rule).
    enum State : int
    {
        Disconnected = kDisconnected,
        Connecting = kConnecting,
        Disconnecting = kDisconnecting,
        Connected = kConnected,
    };

    static int stateOf(bool connected, bool connecting, bool disconnecting)
    {
        return connectionState(connected, connecting, disconnecting);
    }

    int style(bool connected, bool connecting, bool disconnecting, const QDateTime& now);

    int state() const { return current; }
    // The service's own start of the tunnel shown connected, when it gives one.
    void startAt(const QDateTime& start);
    // Start of the current connection; invalid once "Disconnected" was shown.
    QDateTime connectedSince() const { return since; }
    // "hh:mm:ss" since the start; "00:00:00" without one.
    QString uptimeAt(const QDateTime& now) const;

private:
    int current = Disconnected;
    QDateTime since;
};

// "%1:%2:%3" of whole hours (never wrapped at 24), minutes and seconds, each
// at least two digits; negative spans read as zero.
QString uptimeText(qint64 seconds);

// The state word: "Disconnected", "Connecting…", "Disconnecting…", "Connected".
QString stateWord(int state);
