// The machine's own answers to the interface's service questions: the
// administrator test (effective user id 0), the service manager (the
// supervisor, platform/models/service-manager.h), elevation through pkexec, and
// detached starts. One process-wide instance; a test may put another in its place.
#pragma once

#include "gui/base/service-control.h"

class SystemServiceControl : public ServiceControl
{
public:
    static const QString kServiceName; // "ORVO-service"

    bool isRunningAsAdmin() const override;
    bool serviceInstalled() const override;
    bool serviceRunning() const override;
    bool startService() override;
    bool startDetached(const QString& program, const QStringList& args, const QString& workDir) override;
    Elevated startElevated(const QString& program, const QStringList& args, const QString& workDir,
                           QString* why) override;
    QString applicationDir() const override;
};

// The control in force: the one set last, else the system's own.
ServiceControl& serviceControl();
// Null puts the system's own back. Not owned.
void setServiceControl(ServiceControl* control);

// The interface's questions by their usual names, through serviceControl().
bool isRunningAsAdmin();
bool serviceRunning();
bool startService();
