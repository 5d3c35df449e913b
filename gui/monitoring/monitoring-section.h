// Health monitoring's part of the interface: pages 33 service health, 34
// network comparison, 35 uptime history and 36 quality, over the probes,
// model and stores of the HealthMonitor it owns. What the probes' results
// change on other parts' pages goes out through its ports.
#pragma once

#include "gui/widgets/section-context.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

struct PageEntry;
class HealthMonitor;
class HealthPage;
class HistoryPage;
class NetworksPage;
class QualityPage;
class ServerStore;

// What the section needs of the other parts (a struct of its own, so the
// window's header can name it without this one).
struct MonitoringPorts
{
    // The window's servers; not owned.
    ServerStore* servers = nullptr;
    // The current server's run finished: the home page's server line
    // (while no tunnel is up) and the server card's subtitle.
    std::function<void()> updateCurrentServer;
    std::function<void()> serverCardSubtitle;
    // The all-servers run finished: the servers page's rows take the results.
    std::function<void(const QHash<QString, int>& latencies)> showServerLatencies;
    // One server of a running all-servers run answered: its row takes it.
    std::function<void(const QString& path, int ms)> showServerLatency;
    // The service health page was refreshed (the bridge's health view).
    std::function<void()> healthChanged;
};

class MonitoringSection : public QObject
{
    Q_OBJECT
public:
    using Ports = MonitoringPorts;

    MonitoringSection(const SectionContext& context, Ports ports, QObject* parent);
    ~MonitoringSection() override;

    QList<PageEntry> pages();
    QWidget* buildHealthPage();
    QWidget* buildNetworksPage();
    QWidget* buildHistoryPage();
    QWidget* buildQualityPage();
    // Each does nothing until its page is built.
    void refreshHealthPage();
    void refreshNetworksPage();
    void refreshHistoryPage();
    void refreshQualityPage();
    // Page 33: refresh, one service run, then a run every 10 s while it is the
    // page shown and the window is on screen.
    void enterHealthPage();
    void leaveHealthPage();
    // Page 36: refresh, then one run over every server.
    void enterQualityPage();
    void probeLatency();
    void probeServersLatency();
    void probeServices();
    void onLatencyProbed();
    void onServersLatencyProbed();
    void resetHealthBaseline();

    HealthMonitor* monitor = nullptr;
    QPointer<HealthPage> healthPage;
    QPointer<NetworksPage> networksPage;
    QPointer<HistoryPage> historyPage;
    QPointer<QualityPage> qualityPage;
    bool servicePacingWanted = false;
    // The all-servers latency probe (server file path -> ms, -1 unreachable).
    QHash<QString, int> serverLatencies;

private:
    HealthMonitor* makeHealthMonitor();

    SectionContext context;
    Ports ports;
};
