#include "service/backends/scm-tunnel-service-control.h"

#include "platform/error-codes.h"

bool ScmTunnelServiceControl::installAndStart(const QString& configPath, QString* error, bool retry)
{
    Q_UNUSED(configPath);
    Q_UNUSED(retry);
    if (log) log(QStringLiteral("OpenSCManager failed (error %1)").arg(int(OrvoError::NotSupported)));
    if (error) error->clear();
    return false;
}

void ScmTunnelServiceControl::stopAndDelete() {}

TunnelServiceControl::State ScmTunnelServiceControl::queryState()
{
    return State::Missing;
}
