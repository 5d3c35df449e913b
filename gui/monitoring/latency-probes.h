// The three background latency probes: the current server every 10 s once
// started, every saved server on request, and the health services every 10 s
// while the service health page is shown (or on request). Runs are started and
// answered on the GUI thread, measured in Qt Concurrent tasks on a pool of
// their own; a request while that probe's run is in flight is dropped.
#pragma once

#include "gui/monitoring/latency-measure.h"
#include "gui/profiles/server-store.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class LatencyProbes : public QObject
{
    Q_OBJECT

public:
    // Where the probes read what to measure, on the GUI thread.
    struct Sources
    {
        std::function<QJsonObject()> currentProfile;         // the current server file's profile
        std::function<QStringList()> serverFiles;            // the server list's existing files
        std::function<QList<ServiceProbeTarget>()> services; // after initHealthServices
    };
    // The task bodies; tests put their own in.
    struct Measures
    {
        std::function<int(const QString&, int)> current = measureLatency;
        std::function<QMap<QString, int>(const QList<ServerProbeTarget>&, const ServerLatencyReport&)>
            servers = [](const QList<ServerProbeTarget>& targets, const ServerLatencyReport& report) {
                return measureServersLatency(targets, report);
            };
        std::function<QList<int>(const QList<ServiceProbeTarget>&)> services = measureServicesLatency;
    };

    static constexpr int kIntervalMs = 10000;

    // The measures the interface's probes are made with: the network's, unless
    // tests or the screenshot gallery put others in first.
    static Measures defaultMeasures();
    static void setDefaultMeasures(Measures measures);
    // Every measurement -1 at once; nothing is sent.
    static Measures offlineMeasures();

    explicit LatencyProbes(Sources sources, QObject* parent = nullptr);
    LatencyProbes(Sources sources, Measures measures, QObject* parent);

    // Current server. A request starts a run only for a host no run has been
    // started for yet (the first one, or the server changed); after that the
    // 10 s timer alone paces the runs, so a finished run never starts the next.
    void probeLatency();
    // Every server once, files read and unsealed here. Each result is told
    // as it arrives; serverLatency() changes only when the whole run is done.
    void probeServersLatency();
    // The health services once.
    void probeServices();
    // The service health page's hooks: probe every 10 s while it is shown.
    void startServicePacing();
    void stopServicePacing();

    QString latencyHost() const { return latencyHost_; }
    QString latencyProbeHost() const { return latencyProbeHost_; }
    int latencyMs() const { return latencyMs_; }
    QDateTime latencyOkAt() const { return latencyOkAt_; }
    // The three members above as the failover test reads them.
    CurrentServerProbe currentProbe() const { return {latencyHost_, latencyMs_, latencyOkAt_}; }
    // Latest completed all-servers run; a server without entry was not probed.
    QMap<QString, int> serverLatency() const { return serverLatency_; }

    bool latencyRunning() const;
    bool serversRunning() const;
    bool servicesRunning() const;
    bool servicePacing() const { return healthProbeTimer_ && healthProbeTimer_->isActive(); }

public slots:
    // The 10 s timer of the current-server probe.
    void latencyTick();

signals:
    // A current-server run finished and the members above are updated.
    void latencyProbed(int ms);
    // One server of a running all-servers run was measured.
    void serverLatencyMeasured(const QString& path, int ms);
    // The run is done and serverLatency() holds its map.
    void serversLatencyProbed();
    // One result per service, in the order of the targets.
    void servicesProbed(const QList<int>& results);

private:
    void startLatencyRun(const CurrentServerTarget& target);
    void onLatencyProbed();

    Sources sources_;
    Measures measures_;
    QPointer<QFutureWatcher<int>> latencyWatcher_;
    QPointer<QTimer> latencyTimer_;
    QString latencyHost_;
    QString latencyProbeHost_;
    int latencyMs_ = -1;
    QDateTime latencyOkAt_;
    void onServerResults(int begin, int end);
    void onServersProbed();

    QPointer<QFutureWatcher<ServerLatency>> serversWatcher_;
    QMap<QString, int> serverLatency_;
    QPointer<QFutureWatcher<QList<int>>> servicesWatcher_;
    QPointer<QTimer> healthProbeTimer_;
};
