// Health monitoring's part of the main window: builds and registers pages 33
// to 36, fills them from the health monitor's figures, and runs the probes
// the page switch and the probes' completions ask for. Built into orvo-gui.
#include "gui/app/mainwindow.h"

#include "gui/monitoring/health-clock.h"
#include "gui/monitoring/health-monitor.h"
#include "gui/monitoring/pages/health-page.h"
#include "gui/monitoring/pages/history-page.h"
#include "gui/monitoring/pages/networks-page.h"
#include "gui/monitoring/pages/quality-page.h"
#include "gui/profiles/pages/servers-page.h"

#include <QStringList>

using P = OrvoUi::PageId;

QList<PageEntry> MainWindow::monitoringPages()
{
    return {
        {P::Health, [this] { return buildHealthPage(); }, [this] { return enterHealthPage(); }, [this] { return leaveHealthPage(); }},
        {P::Networks, [this] { return buildNetworksPage(); }, [this] { return refreshNetworksPage(); }},
        {P::History, [this] { return buildHistoryPage(); }, [this] { return refreshHistoryPage(); }},
        {P::Quality, [this] { return buildQualityPage(); }, [this] { return enterQualityPage(); }}};
}

HealthMonitor* MainWindow::makeHealthMonitor()
{
    auto* made = new HealthMonitor(state, &servers, this);
    connect(made, &HealthMonitor::servicesCounted, this, &MainWindow::refreshHealthPage);
    connect(made->probes(), &LatencyProbes::latencyProbed, this, &MainWindow::onLatencyProbed);
    connect(made->probes(), &LatencyProbes::serversLatencyProbed, this, &MainWindow::onServersLatencyProbed);
    // Each row follows its own server's result as it arrives.
    connect(made->probes(), &LatencyProbes::serverLatencyMeasured, this, [this](const QString& path, int ms) {
        if (serversPage) serversPage->setLatency(path, ms);
    });
    return made;
}

// ---- building ------------------------------------------------------------------

QWidget* MainWindow::buildHealthPage()
{
    HealthPage::Actions actions;
    actions.resetBaseline = [this] { resetHealthBaseline(); };
    actions.open = [this](P page) { showPage(page, true); };
    healthPage = new HealthPage(toolkit, std::move(actions));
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

QWidget* MainWindow::buildNetworksPage()
{
    networksPage = new NetworksPage(toolkit);
    return networksPage;
}

QWidget* MainWindow::buildHistoryPage()
{
    historyPage = new HistoryPage(toolkit);
    return historyPage;
}

QWidget* MainWindow::buildQualityPage()
{
    monitor->model().initHealthServices();
    QStringList names;
    for (const HealthService& service : monitor->model().healthServices())
        names << service.label;
    qualityPage = new QualityPage(toolkit, names, [this](P page) { showPage(page, true); });
    return qualityPage;
}

// ---- refreshing ----------------------------------------------------------------

void MainWindow::refreshHealthPage()
{
    if (!healthPage) return;
    HealthModel& health = monitor->model();
    const HealthPageFigures figures = health.refreshHealthTexts(state->tunnelConnected());
    healthPage->fill(health.healthServices(), figures, health.healthNetText());
    emit mobileHealthChanged();
}

void MainWindow::refreshNetworksPage()
{
    if (networksPage) networksPage->fill(monitor->model().networkFigures(HealthClock::now()));
}

void MainWindow::refreshHistoryPage()
{
    if (historyPage) historyPage->fill(monitor->model().uptimeFigures(HealthClock::now()));
}

void MainWindow::refreshQualityPage()
{
    if (qualityPage)
        qualityPage->fill(monitor->model().qualityFigures(monitor->qualityInputs(), HealthClock::now()));
}

// ---- page hooks ----------------------------------------------------------------

void MainWindow::enterHealthPage()
{
    refreshHealthPage();
    probeServices();
    servicePacingWanted = true;
    // On the way here the page is not on screen yet: its show starts the runs.
    if (healthPage && healthPage->isVisible()) monitor->probes()->startServicePacing();
}

void MainWindow::leaveHealthPage()
{
    servicePacingWanted = false;
    monitor->probes()->stopServicePacing();
}

void MainWindow::enterQualityPage()
{
    refreshQualityPage();
    probeServersLatency();
}

// ---- probes ----------------------------------------------------------------------

void MainWindow::probeLatency()
{
    monitor->probes()->probeLatency();
}

void MainWindow::probeServersLatency()
{
    monitor->probes()->probeServersLatency();
}

void MainWindow::probeServices()
{
    monitor->probes()->probeServices();
}

// The current server's run: the home page's server line follows it while no
// tunnel is up; the server card's subtitle always.
void MainWindow::onLatencyProbed()
{
    if (!state->tunnelConnected()) updateCurrentServer();
    serverCardSubtitle();
}

void MainWindow::onServersLatencyProbed()
{
    serverLatencies.clear();
    const QMap<QString, int> results = monitor->probes()->serverLatency();
    for (auto it = results.constBegin(); it != results.constEnd(); ++it)
        serverLatencies.insert(it.key(), it.value());
    // The rows take their results in place; the files are not read again.
    if (serversPage) serversPage->setLatencies(serverLatencies);
    refreshQualityPage();
}

void MainWindow::resetHealthBaseline()
{
    monitor->model().resetHealthBaseline();
    refreshHealthPage();
    showToast(HealthModel::resetToastText(), 2500);
}
