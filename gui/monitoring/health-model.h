// The health services' running statistics and their baselines, fed by every
// finished service probe: it counts the results, forms a baseline per server
// and service (the median of the first three successful recorded results,
// kept in the settings group "healthBaseline"), and feeds the two history
// stores. Results are recorded only while the tunnel is up and proxy-only
// mode is off. It also keeps the network last detected and the texts of the
// last service health refresh, which the mobile view returns. GUI thread only.
#pragma once

#include "gui/monitoring/health-figures.h"
#include "gui/monitoring/health-service.h"
#include "gui/monitoring/latency-measure.h"
#include "gui/monitoring/network-figures.h"
#include "gui/monitoring/network-history.h"
#include "gui/monitoring/network-identity.h"
#include "gui/monitoring/quality-figures.h"
#include "gui/monitoring/service-history.h"
#include "gui/monitoring/uptime-figures.h"

#include <functional>

class HealthModel
{
public:
    using IdentitySource = std::function<NetworkIdentity()>;

    static constexpr int kHistoryLength = 40;
    static constexpr int kBaselineSamples = 3;

    // The stores are not owned; `identity` answers currentNetwork (tests put a model in).
    HealthModel(ServiceHistoryStore* svcHistory, NetworkHistoryStore* netHistory,
                IdentitySource identity = currentNetwork);

    // Where the current network is asked for from now on.
    void setIdentitySource(IdentitySource identity) { identity_ = std::move(identity); }

    // Fills the list with the eight services once; later calls do nothing.
    void initHealthServices();
    const QList<HealthService>& healthServices() const { return services_; }
    // initHealthServices, then every service's host and port.
    QList<ServiceProbeTarget> probeTargets();

    // Whether results are recorded: tunnel up and proxyOnly off (read only while up).
    static bool recording(bool tunnelUp);
    // The current server file's path, "default" when there is none.
    static QString serverKey(const QString& currentConfigPath);

    // Counts one finished probe run, results in service order; a shorter list
    // updates only the services it covers. The caller then refreshes the page.
    void onServicesProbed(const QList<int>& results, bool tunnelUp, const QString& currentConfigPath);
    // Forgets every baseline, stored ones included; the caller refreshes and shows resetToastText.
    void resetHealthBaseline();
    static QString resetToastText();

    // The network last detected: updated from `identity` unless its id is
    // empty (the last known one then stays). `noteNetworkId` changes the id only.
    void noteNetwork(const NetworkIdentity& identity);
    void noteNetworkId(const NetworkIdentity& identity);
    QString currentNetId() const { return currentNetId_; }
    QString currentNetLabel() const { return currentNetLabel_; }

    // The service health refresh: figures for the rows and lines, stored into
    // the records and the four texts below; asks for the current network.
    HealthPageFigures refreshHealthTexts(bool tunnelUp);
    QString healthSummaryText() const { return healthSummaryText_; }
    QString healthNetText() const { return healthNetText_; }
    QString healthBaseText() const { return healthBaseText_; }
    QString healthBaseColour() const { return healthBaseColour_; }

    // The other pages' figures from the loaded stores at `now`. The uptime
    // figures add an empty history entry for a service that has none.
    UptimeFigures uptimeFigures(const QDateTime& now);
    // Asks for the current network first (the page's rule; the mobile view
    // uses noteNetworkId and networkFigures of the stores itself).
    NetworkFigures networkFigures(const QDateTime& now);
    QualityFigures qualityFigures(QualityInputs server, const QDateTime& now);

    ServiceHistoryStore* serviceHistory() const { return svcHistory_; }
    NetworkHistoryStore* networkHistory() const { return netHistory_; }

private:
    void countResult(HealthService& s, int r, const QString& key, bool record);
    void recordNetSample(const QList<int>& results);

    ServiceHistoryStore* svcHistory_;
    NetworkHistoryStore* netHistory_;
    IdentitySource identity_;
    QList<HealthService> services_;
    QString currentNetId_, currentNetLabel_;
    QString healthSummaryText_, healthNetText_, healthBaseText_, healthBaseColour_;
};
