// What the profiles section is handed of the window: the one catalogue and
// store, and the other sections' operations as lambdas.
#include "gui/app/mainwindow.h"

#include "gui/connection/connection-section.h"
#include "gui/monitoring/health-monitor.h"
#include "gui/monitoring/latency-probes.h"
#include "gui/monitoring/monitoring-section.h"
#include "gui/profiles/profiles-section.h"
#include "gui/provisioning/provisioning-section.h"
#include "gui/settings/restored-setting-rules.h"
#include "gui/settings/settings-section.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/shell-section.h"
#include "gui/widgets/ready-sheets.h"

#include <QFileDialog>

ProfilesPorts MainWindow::profilesPorts()
{
    ProfilesPorts ports;
    ports.catalog = catalog;
    ports.servers = &servers;
    ports.settings = profileSettings;
    ports.bootLog = [](const QString& text) { bootLog(text); };
    ports.serverLatencies = [this] { return monitoringSection->serverLatencies; };
    ports.currentProbe = [this] { return monitoringSection->monitor->probes()->currentProbe(); };
    ports.probeServersLatency = [this] { monitoringSection->probeServersLatency(); };
    ports.latencySuffix = [this] { return connectionSection->latencySuffix(); };
    ports.showHomeProtocol = [this](const QString& title) { connectionSection->showDrawerProtocol(title); };
    ports.triggerProtocolInstall = [this](const QString& id) {
        provisioningSection->triggerProtocolInstall(id);
    };
    ports.requestProtocolRemoval = [this](const QString& id) {
        provisioningSection->requestProtocolRemoval(id);
    };
    ports.openOvpnInstallPage = [this] { provisioningSection->openOvpnInstallPage(); };
    ports.showCardSubtitle = [this](const QString& text) { provisioningSection->showCardSubtitle(text); };
    ports.showInfoSheet = [this] {
        ::showInfoSheet(*sheets, [this] { settingsSection->onBuildTagClicked(); });
    };
    ports.openWebsite = [this] { settingsSection->onConfigWebsiteClicked(); };
    ports.setAutostart = [this](bool on) { shellSection->setAutostart(on); };
    ports.restoredSettingRules = [] { return RestoredSettingRules::forRestore(); };
    ports.networkManager = [this] { return shellSection->windowNetworkManager(); };
    ports.askSaveFileName = [this](const QString& caption, const QString& proposed, const QString& filter) {
        return askSaveFileName ? askSaveFileName(caption, proposed, filter)
                               : QFileDialog::getSaveFileName(this, caption, proposed, filter);
    };
    return ports;
}
