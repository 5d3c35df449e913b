/*
 * Ties the health model, its two history stores and the latency probes to the session. Tunnel
 * changes and a new current server start current-server runs; finished service runs go through
 * countServiceRun into the model, and servicesCounted then tells listeners. The quality inputs are
 * gathered afresh on each call.
 */
#include "gui/monitoring/health-monitor.h"

#include "gui/base/interface-state.h"
#include "gui/base/process-state.h"
#include "gui/profiles/server-store.h"

HealthMonitor::HealthMonitor(InterfaceState* state, ServerStore* servers, QObject* parent)
    : HealthMonitor(state, servers, svcHistoryPath(), netHistoryPath(), parent)
{
}

// The stores are declared before the model, so they are already built when it receives their
// addresses.
HealthMonitor::HealthMonitor(InterfaceState* state, ServerStore* servers, const QString& svcPath,
                             const QString& netPath, QObject* parent)
    : QObject(parent), state(state), servers(servers), svcHistory(svcPath), netHistory(netPath),
      health(&svcHistory, &netHistory)
{
    // These callbacks run when a probe starts, so each run sees the profile and server list of
    // that moment.
    LatencyProbes::Sources sources;
    sources.currentProfile = [servers] { return servers->profile(servers->serverConfigPath()); };
    sources.serverFiles = [servers] { return servers->serverFiles(); };
    sources.services = [this] { return health.probeTargets(); };
    probes_ = new LatencyProbes(std::move(sources), LatencyProbes::defaultMeasures(), this);
    connect(probes_, &LatencyProbes::servicesProbed, this, &HealthMonitor::countServiceRun);
    // A status answer and a new current server each ask for a current-server
    // run; the probes' pacing keeps that to one run per host and interval.
    connect(state, &InterfaceState::tunnelConnectedChanged, probes_, &LatencyProbes::probeLatency);
    connect(servers->catalog(), &ServerCatalog::changed, probes_, [this](ServerCatalog::Changes what) {
        if (what & ServerCatalog::CurrentChanged) probes_->probeLatency();
    });
}

void HealthMonitor::countServiceRun(const QList<int>& results)
{
    health.onServicesProbed(results, state->tunnelConnected(), servers->currentPath());
    // Emitted after the model has taken the results, so a directly connected refresh already shows
    // this run.
    emit servicesCounted();
}

QualityInputs HealthMonitor::qualityInputs() const
{
    QualityInputs in;
    in.protocolLabel = servers->activeProtocolLabel(OrvoUi::simpleModeOn());
    in.latencyHost = probes_->latencyHost();
    in.serverDisplayName = servers->serverDisplayName();
    // -2 marks a server without an entry in the last completed run; a failed measurement is -1.
    in.serverLatency = probes_->serverLatency().value(servers->currentPath(), -2);
    return in;
}
