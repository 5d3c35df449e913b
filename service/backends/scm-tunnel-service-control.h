// The tunnel daemon service through this machine's service control manager.
#pragma once

#include "service/backends/tunnel-service-control.h"

class ScmTunnelServiceControl : public TunnelServiceControl
{
public:
    bool installAndStart(const QString& configPath, QString* error, bool retry) override;
    void stopAndDelete() override;
    State queryState() override;
};
