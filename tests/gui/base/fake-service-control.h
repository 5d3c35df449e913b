// A stand-in for the machine's service answers: fixed replies, and every
// start it is asked for recorded instead of run.
#pragma once

#include "gui/base/service-control.h"

#include <QList>

#include <functional>

class FakeServiceControl : public ServiceControl
{
public:
    struct Start
    {
        QString program;
        QStringList args;
        QString workDir;
    };

    // The replies a test sets before it acts. By default nothing is installed or running, while
    // detached and elevated starts succeed.
    bool admin = false;
    bool installed = false;
    bool running = false;
    bool startAccepted = false;
    bool detachedStarts = true;
    Elevated elevation = Elevated::Started;
    QString elevationWhy;
    // A folder that should not exist, so no program is found there until a test names a real one.
    QString appDir = QStringLiteral("/nonexistent");
    // Runs at each detached start, before it is recorded.
    std::function<void(const Start&)> onDetached;

    // Mutable because serviceRunning() is const and still counts its calls.
    mutable int statusQueries = 0;
    int serviceStarts = 0;
    QList<Start> detached;
    QList<Start> elevated;

    bool isRunningAsAdmin() const override { return admin; }
    bool serviceInstalled() const override { return installed; }
    bool serviceRunning() const override
    {
        ++statusQueries;
        return running;
    }
    bool startService() override
    {
        ++serviceStarts;
        return startAccepted;
    }
    bool startDetached(const QString& program, const QStringList& args, const QString& workDir) override
    {
        const Start start{program, args, workDir};
        if (onDetached) onDetached(start);
        // Recorded whatever the reply is, so a start that fails can be counted as well.
        detached << start;
        return detachedStarts;
    }
    // Writes to why on each call, also on success, so the caller has to pass a valid string.
    Elevated startElevated(const QString& program, const QStringList& args, const QString& workDir,
                           QString* why) override
    {
        elevated << Start{program, args, workDir};
        *why = elevationWhy;
        return elevation;
    }
    QString applicationDir() const override { return appDir; }
};
