// What health monitoring's section reaches of the other parts, as calls on
// the window's members, and the window's forwarders to the section for the
// glue that is not in a section yet.
#include "gui/app/mainwindow.h"

#include "gui/monitoring/monitoring-section.h"
#include "gui/profiles/profiles-section.h"

MonitoringPorts MainWindow::monitoringPorts()
{
    MonitoringPorts ports;
    ports.servers = &servers;
    ports.updateCurrentServer = [this] { updateCurrentServer(); };
    ports.serverCardSubtitle = [this] { serverCardSubtitle(); };
    ports.showServerLatencies = [this](const QHash<QString, int>& latencies) {
        showServerLatencies(latencies);
    };
    ports.showServerLatency = [this](const QString& path, int ms) {
        profilesSection->showServerLatency(path, ms);
    };
    ports.healthChanged = [this] { emit mobileHealthChanged(); };
    return ports;
}

// ---- forwarders to MonitoringSection -----------------------------------------------

QList<PageEntry> MainWindow::monitoringPages()
{
    return monitoringSection->pages();
}

void MainWindow::probeLatency()
{
    monitoringSection->probeLatency();
}

void MainWindow::probeServersLatency()
{
    monitoringSection->probeServersLatency();
}

void MainWindow::probeServices()
{
    monitoringSection->probeServices();
}

void MainWindow::resetHealthBaseline()
{
    monitoringSection->resetHealthBaseline();
}

const QHash<QString, int>& MainWindow::serverLatencies() const
{
    return monitoringSection->serverLatencies;
}
