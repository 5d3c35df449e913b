/*
 * Holds the tunnel flag, announced only when it changes, and a wrapping attempt counter.
 */
#include "gui/base/interface-state.h"

#include <QRandomGenerator>

InterfaceState::InterfaceState(QObject* parent) : QObject(parent) {}

void InterfaceState::setTunnelConnected(bool up)
{
    if (up == tunnelUp) return;
    tunnelUp = up;
    emit tunnelConnectedChanged(up);
}

void InterfaceState::seedAttempts()
{
    // The upper end of bounded is exclusive; the + 1 keeps kMaxAttemptSeed itself reachable.
    lastAttempt = static_cast<int>(QRandomGenerator::system()->bounded(1u, quint32(kMaxAttemptSeed) + 1));
}

int InterfaceState::nextAttempt()
{
    // Wraps inside the positive range the service echoes back.
    lastAttempt = lastAttempt >= kMaxAttemptSeed ? 1 : lastAttempt + 1;
    return lastAttempt;
}
