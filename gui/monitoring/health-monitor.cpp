#include "gui/monitoring/health-monitor.h"

#include "gui/base/interface-state.h"
#include "gui/base/process-state.h"
#include "gui/profiles/server-store.h"

#include <QSettings>

namespace {

// The store as the session holds it: its current server is the state's.
struct SessionStore
{
    explicit SessionStore(const InterfaceState* state) : store(&settings)
    {
        store.activeConfigPath = state->currentConfigPath();
    }
    QSettings settings;
    ServerStore store;
};

} // namespace

HealthMonitor::HealthMonitor(InterfaceState* state, QObject* parent)
    : HealthMonitor(state, svcHistoryPath(), netHistoryPath(), parent)
{
}

HealthMonitor::HealthMonitor(InterfaceState* state, const QString& svcPath, const QString& netPath,
                             QObject* parent)
    : QObject(parent), state(state), svcHistory(svcPath), netHistory(netPath),
      health(&svcHistory, &netHistory)
{
    LatencyProbes::Sources sources;
    sources.currentProfile = [state] {
        const SessionStore session(state);
        return ServerStore::configFromFile(session.store.serverConfigPath());
    };
    sources.serverFiles = [state] { return SessionStore(state).store.serverFiles(); };
    sources.services = [this] { return health.probeTargets(); };
    probes_ = new LatencyProbes(std::move(sources), LatencyProbes::defaultMeasures(), this);
    connect(probes_, &LatencyProbes::servicesProbed, this, &HealthMonitor::countServiceRun);
    // A status answer and a new current server each ask for a current-server
    // run; the probes' pacing keeps that to one run per host and interval.
    connect(state, &InterfaceState::tunnelConnectedChanged, probes_, &LatencyProbes::probeLatency);
    connect(state, &InterfaceState::currentServerChanged, probes_, &LatencyProbes::probeLatency);
}

void HealthMonitor::countServiceRun(const QList<int>& results)
{
    health.onServicesProbed(results, state->tunnelConnected(), state->currentConfigPath());
    emit servicesCounted();
}

QualityInputs HealthMonitor::qualityInputs() const
{
    const SessionStore session(state);
    QualityInputs in;
    in.protocolLabel = session.store.activeProtocolLabel(OrvoUi::simpleModeOn());
    in.latencyHost = probes_->latencyHost();
    in.serverDisplayName = session.store.serverDisplayName();
    in.serverLatency = probes_->serverLatency().value(state->currentConfigPath(), -2);
    return in;
}
