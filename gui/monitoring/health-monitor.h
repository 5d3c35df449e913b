// The health monitor as the interface runs it: the two history stores, the
// health model and the three latency probes, wired to the session state.
// The probes read the current server and the server list; a finished service
// run is counted with the tunnel state and the current server of that moment
// (recorded only while the tunnel is up and proxy-only mode is off). The main
// window shows what it counts; the mobile views read the same objects.
// GUI thread only.
#pragma once

#include "gui/monitoring/health-model.h"
#include "gui/monitoring/latency-probes.h"
#include "gui/monitoring/network-history.h"
#include "gui/monitoring/quality-figures.h"
#include "gui/monitoring/service-history.h"

#include <QObject>

class InterfaceState;
class ServerStore;

class HealthMonitor : public QObject
{
    Q_OBJECT
public:
    // `state` and `servers` are the window's and outlive the monitor. The
    // probes measure with LatencyProbes::defaultMeasures().
    HealthMonitor(InterfaceState* state, ServerStore* servers, QObject* parent);
    // Stores at the given paths (tests).
    HealthMonitor(InterfaceState* state, ServerStore* servers, const QString& svcPath, const QString& netPath,
                  QObject* parent);

    HealthModel& model() { return health; }
    LatencyProbes* probes() const { return probes_; }

    // The quality dashboard's server side: protocol, probed host or server
    // name, and the current server's entry of the all-servers results.
    QualityInputs qualityInputs() const;

signals:
    // A finished service run was counted (and recorded when it should be).
    void servicesCounted();

private:
    void countServiceRun(const QList<int>& results);

    InterfaceState* state;
    ServerStore* servers;
    ServiceHistoryStore svcHistory;
    NetworkHistoryStore netHistory;
    HealthModel health;
    LatencyProbes* probes_;
};
