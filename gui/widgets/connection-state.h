// The four-valued connection state the connect controls show.
#pragma once

enum ConnectionState : int
{
    kDisconnected = 0,
    kConnecting = 1,
    kDisconnecting = 2,
    kConnected = 3,
};

// What the home page's display derives from its flags.
constexpr int connectionState(bool connected, bool connecting, bool disconnecting)
{
    if (disconnecting) return connected ? kConnected : kDisconnecting;
    if (connected) return kConnected;
    return connecting ? kConnecting : kDisconnected;
}

constexpr bool isBusyState(int state)
{
    return state == kConnecting || state == kDisconnecting;
}
