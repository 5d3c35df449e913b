// The four-valued connection state the home page, its connect controls, the
// caption dot and the tray show: one rule for every reader.
#pragma once

enum ConnectionState : int
{
    kDisconnected = 0,
    kConnecting = 1,
    kDisconnecting = 2,
    kConnected = 3,
};

// Connected wins over a pending disconnect, which wins over connecting.
constexpr int connectionState(bool connected, bool connecting, bool disconnecting)
{
    if (connected) return kConnected;
    if (disconnecting) return kDisconnecting;
    return connecting ? kConnecting : kDisconnected;
}

constexpr bool isBusyState(int state)
{
    return state == kConnecting || state == kDisconnecting;
}
