#include "gui/connection/status-watchdog.h"

void StatusWatchdog::statusReceived()
{
    everHeard = true;
    missedStatus = 0;
}

StatusWatchdog::Verdict StatusWatchdog::tick(bool pipeConnected, bool tunnelConnected)
{
    if (!pipeConnected) return tunnelConnected ? Verdict::PipeLost : Verdict::Keep;
    ++missedStatus;
    if (tunnelConnected && everHeard && missedStatus > kMissedLimit) return Verdict::ServiceSilent;
    return Verdict::Keep;
}
