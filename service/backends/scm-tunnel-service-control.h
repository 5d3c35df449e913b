// The tunnel daemon service through this machine's service control manager:
// create or reopen, failure actions, start with recovery from a disabled,
// marked or still running entry, and stop-and-delete that kills a daemon
// that does not stop. Every wait blocks the calling thread.
#pragma once

#include "service/backends/tunnel-service-control.h"

namespace OrvoPlatform {
class ServiceManager;
} // namespace OrvoPlatform

class ScmTunnelServiceControl : public TunnelServiceControl
{
public:
    bool installAndStart(const QString& configPath, QString* error, bool retry) override;
    void stopAndDelete() override;
    State queryState() override;

    // Pause between two status queries while waiting for a stop.
    int pollMs = 250;

private:
    bool createOrReopen(OrvoPlatform::ServiceManager& scm, const QString& commandLine, QString* error);
    bool recoverMarkedOrDisabled(OrvoPlatform::ServiceManager& scm, int code);
    bool replaceRunningDaemon(OrvoPlatform::ServiceManager& scm);
    // Queries until stopped, at most `polls` pauses; false when a query failed.
    // `stopResult` is the stop control's outcome: a refused one is sent again
    // once the daemon runs.
    bool waitStopped(OrvoPlatform::ServiceManager& scm, int polls, int stopResult = 0);
    int sendStop(OrvoPlatform::ServiceManager& scm);
    // Kills a daemon that is still not stopped; its process id, or 0 when it had none.
    qint64 killIfStillRunning(OrvoPlatform::ServiceManager& scm, const QString& line);
    void emitLog(const QString& line) const;
};
