// Health monitoring's section of the window: builds and registers pages 33
// to 36, fills them from the health monitor's figures, and runs the probes
// the page switch and the probes' completions ask for, through its ports.
#include "gui/monitoring/monitoring-section.h"

#include "gui/base/interface-state.h"
#include "gui/monitoring/health-clock.h"
#include "gui/monitoring/health-monitor.h"
#include "gui/monitoring/pages/health-page.h"
#include "gui/monitoring/pages/history-page.h"
#include "gui/monitoring/pages/networks-page.h"
#include "gui/monitoring/pages/quality-page.h"
#include "gui/widgets/page-entry.h"
#include "gui/widgets/toasts.h"

#include <QStringList>

using P = OrvoUi::PageId;

MonitoringSection::MonitoringSection(const SectionContext& context, Ports ports, QObject* parent)
    : QObject(parent), context(context), ports(std::move(ports))
{
    monitor = makeHealthMonitor();
    // The health texts are there from the start, before their page is built.
    monitor->model().initHealthServices();
    if (context.state) monitor->model().refreshHealthTexts(context.state->tunnelConnected());
}

// The page outlives the section on the window's way down: its show hook must not reach back.
MonitoringSection::~MonitoringSection()
{
    if (healthPage) healthPage->onShownChanged = nullptr;
}

QList<PageEntry> MonitoringSection::pages()
{
    return {{P::Health, [this] { return buildHealthPage(); }, [this] { return enterHealthPage(); },
             [this] { return leaveHealthPage(); }},
            {P::Networks, [this] { return buildNetworksPage(); }, [this] { return refreshNetworksPage(); }},
            {P::History, [this] { return buildHistoryPage(); }, [this] { return refreshHistoryPage(); }},
            {P::Quality, [this] { return buildQualityPage(); }, [this] { return enterQualityPage(); }}};
}

HealthMonitor* MonitoringSection::makeHealthMonitor()
{
    auto* made = new HealthMonitor(context.state, ports.servers, this);
    connect(made, &HealthMonitor::servicesCounted, this, &MonitoringSection::refreshHealthPage);
    connect(made->probes(), &LatencyProbes::latencyProbed, this, &MonitoringSection::onLatencyProbed);
    connect(made->probes(), &LatencyProbes::serversLatencyProbed, this,
            &MonitoringSection::onServersLatencyProbed);
    // Each row follows its own server's result as it arrives.
    connect(made->probes(), &LatencyProbes::serverLatencyMeasured, this, [this](const QString& path, int ms) {
        if (this->ports.showServerLatency) this->ports.showServerLatency(path, ms);
    });
    return made;
}

// ---- building ------------------------------------------------------------------

QWidget* MonitoringSection::buildHealthPage()
{
    HealthPage::Actions actions;
    actions.resetBaseline = [this] { resetHealthBaseline(); };
    actions.open = [this](P page) { context.showPage(page, true); };
    healthPage = new HealthPage(*context.toolkit, std::move(actions));
    // Leaving the page or hiding the window (tray, minimise) stops the runs;
    // coming back to it on screen takes them up again.
    healthPage->onShownChanged = [this](bool shown) {
        if (shown && servicePacingWanted)
            monitor->probes()->startServicePacing();
        else
            monitor->probes()->stopServicePacing();
    };
    monitor->model().initHealthServices();
    refreshHealthPage();
    return healthPage;
}

QWidget* MonitoringSection::buildNetworksPage()
{
    networksPage = new NetworksPage(*context.toolkit);
    return networksPage;
}

QWidget* MonitoringSection::buildHistoryPage()
{
    historyPage = new HistoryPage(*context.toolkit);
    return historyPage;
}

QWidget* MonitoringSection::buildQualityPage()
{
    monitor->model().initHealthServices();
    QStringList names;
    for (const HealthService& service : monitor->model().healthServices())
        names << service.label;
    qualityPage = new QualityPage(*context.toolkit, names, [this](P page) { context.showPage(page, true); });
    return qualityPage;
}

// ---- refreshing ----------------------------------------------------------------

// The texts live in the model (the bridge reads them there), the page built or not.
void MonitoringSection::refreshHealthPage()
{
    HealthModel& health = monitor->model();
    health.initHealthServices();
    const HealthPageFigures figures = health.refreshHealthTexts(context.state->tunnelConnected());
    if (healthPage) healthPage->fill(health.healthServices(), figures, health.healthNetText());
    ports.healthChanged();
}

void MonitoringSection::refreshNetworksPage()
{
    if (networksPage) networksPage->fill(monitor->model().networkFigures(HealthClock::now()));
}

void MonitoringSection::refreshHistoryPage()
{
    if (historyPage) historyPage->fill(monitor->model().uptimeFigures(HealthClock::now()));
}

void MonitoringSection::refreshQualityPage()
{
    if (qualityPage)
        qualityPage->fill(monitor->model().qualityFigures(monitor->qualityInputs(), HealthClock::now()));
}

// ---- page hooks ----------------------------------------------------------------

void MonitoringSection::enterHealthPage()
{
    refreshHealthPage();
    probeServices();
    servicePacingWanted = true;
    // On the way here the page is not on screen yet: its show starts the runs.
    if (healthPage && healthPage->isVisible()) monitor->probes()->startServicePacing();
}

void MonitoringSection::leaveHealthPage()
{
    servicePacingWanted = false;
    monitor->probes()->stopServicePacing();
}

void MonitoringSection::enterQualityPage()
{
    refreshQualityPage();
    probeServersLatency();
}

// ---- probes ----------------------------------------------------------------------

void MonitoringSection::probeLatency()
{
    monitor->probes()->probeLatency();
}

void MonitoringSection::probeServersLatency()
{
    monitor->probes()->probeServersLatency();
}

void MonitoringSection::probeServices()
{
    monitor->probes()->probeServices();
}

// The current server's run: the home page's server line follows it while no
// tunnel is up; the server card's subtitle always.
void MonitoringSection::onLatencyProbed()
{
    if (!context.state->tunnelConnected()) ports.updateCurrentServer();
    ports.serverCardSubtitle();
}

void MonitoringSection::onServersLatencyProbed()
{
    serverLatencies.clear();
    const QMap<QString, int> results = monitor->probes()->serverLatency();
    for (auto it = results.constBegin(); it != results.constEnd(); ++it)
        serverLatencies.insert(it.key(), it.value());
    // The rows take their results in place; the files are not read again.
    ports.showServerLatencies(serverLatencies);
    refreshQualityPage();
}

void MonitoringSection::resetHealthBaseline()
{
    monitor->model().resetHealthBaseline();
    refreshHealthPage();
    ::showToast(*context.toolkit, HealthModel::resetToastText(), 2500, false, false);
}
