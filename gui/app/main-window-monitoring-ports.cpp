// What health monitoring's section is given of the other sections: their
// operations, as lambdas.
#include "gui/app/mainwindow.h"
#include "gui/connection/connection-section.h"
#include "gui/profiles/profiles-section.h"

#include "gui/monitoring/monitoring-section.h"
#include "gui/profiles/profiles-section.h"

// Builds the callbacks by which the monitoring section has the current server, the server card and
// the displayed latencies updated, and announces health changes through the window's own signal.
// The lambdas look up their section only when called, so the sections may be created after this
// runs.
MonitoringPorts MainWindow::monitoringPorts()
{
    MonitoringPorts ports;
    ports.servers = &servers;
    ports.updateCurrentServer = [this] { connectionSection->updateCurrentServer(); };
    ports.serverCardSubtitle = [this] { profilesSection->serverCardSubtitle(); };
    ports.showServerLatencies = [this](const QHash<QString, int>& latencies) {
        profilesSection->showServerLatencies(latencies);
    };
    ports.showServerLatency = [this](const QString& path, int ms) {
        profilesSection->showServerLatency(path, ms);
    };
    ports.healthChanged = [this] { emit mobileHealthChanged(); };
    return ports;
}
