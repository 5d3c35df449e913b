// What the profiles section is handed of the window: the one catalogue and
// store, and the other subsystems' members as lambdas; the forwarders that
// glue not yet in sections calls; and the frame's fan-out of the
// catalogue's change to what lives outside the section.
#include "gui/app/mainwindow.h"

#include "gui/monitoring/health-monitor.h"
#include "gui/monitoring/latency-probes.h"
#include "gui/profiles/profiles-section.h"
#include "gui/settings/restored-setting-rules.h"
#include "gui/shell/interface-logs.h"

#include <QFileDialog>
#include <QLabel>

ProfilesPorts MainWindow::profilesPorts()
{
    ProfilesPorts ports;
    ports.catalog = catalog;
    ports.servers = &servers;
    ports.settings = profileSettings;
    ports.bootLog = [](const QString& text) { bootLog(text); };
    ports.serverLatencies = [this] { return serverLatencies(); };
    ports.currentProbe = [this] { return monitor->probes()->currentProbe(); };
    ports.probeServersLatency = [this] { probeServersLatency(); };
    ports.latencySuffix = [this] { return latencySuffix(); };
    ports.showHomeProtocol = [this](const QString& title) { showDrawerProtocol(title); };
    ports.triggerProtocolInstall = [this](const QString& id) { triggerProtocolInstall(id); };
    ports.requestProtocolRemoval = [this](const QString& id) { requestProtocolRemoval(id); };
    ports.openOvpnInstallPage = [this] { openOvpnInstallPage(); };
    ports.showCardSubtitle = [this](const QString& text) { showCardSubtitle(text); };
    ports.showInfoSheet = [this] { showInfoSheet(); };
    ports.openWebsite = [this] { onConfigWebsiteClicked(); };
    ports.setAutostart = [this](bool on) { setAutostart(on); };
    ports.restoredSettingRules = [] { return RestoredSettingRules::forRestore(); };
    ports.networkManager = [this] { return windowNetworkManager(); };
    ports.askSaveFileName = [this](const QString& caption, const QString& proposed, const QString& filter) {
        return askSaveFileName ? askSaveFileName(caption, proposed, filter)
                               : QFileDialog::getSaveFileName(this, caption, proposed, filter);
    };
    return ports;
}

// ---- forwarders to ProfilesSection, for glue not yet in sections ----------------

QList<PageEntry> MainWindow::profilesPages()
{
    return profilesSection->pages();
}

QJsonObject MainWindow::configFromFile(const QString& path)
{
    return profilesSection->configFromFile(path);
}

QString MainWindow::serverConfigPath()
{
    return profilesSection->serverConfigPath();
}

QStringList MainWindow::serverFiles()
{
    return profilesSection->serverFiles();
}

QString MainWindow::serverDisplayName()
{
    return profilesSection->serverDisplayName();
}

void MainWindow::setActiveServer(const QString& path)
{
    profilesSection->setActiveServer(path);
}

QString MainWindow::nameForServer(const QString& path, const QJsonObject& profile)
{
    return profilesSection->nameForServer(path, profile);
}

QString MainWindow::fallbackServerName(const QString& path)
{
    return profilesSection->fallbackServerName(path);
}

void MainWindow::requestDeactivate()
{
    profilesSection->requestDeactivate();
}

void MainWindow::importEntered(const QString& text)
{
    profilesSection->importEntered(text);
}

void MainWindow::pickAndImportFile(const QString& filter)
{
    profilesSection->pickAndImportFile(filter);
}

QString MainWindow::importFileFilter() const
{
    return profilesSection->importFileFilter();
}

void MainWindow::pickAndImportQr()
{
    profilesSection->pickAndImportQr();
}

void MainWindow::showServerLatencies(const QHash<QString, int>& latencies)
{
    profilesSection->showServerLatencies(latencies);
}

void MainWindow::onDeleteServerClicked()
{
    profilesSection->onDeleteServerClicked();
}

bool MainWindow::removeListedServer(const QString& path)
{
    return profilesSection->removeListedServer(path);
}

void MainWindow::serverCardSubtitle()
{
    profilesSection->serverCardSubtitle();
}

bool MainWindow::isProtocolInstalled(const QJsonObject& profile, const QString& id) const
{
    return profilesSection->isProtocolInstalled(profile, id);
}

QString MainWindow::activeProtocolLabel()
{
    return profilesSection->activeProtocolLabel();
}

void MainWindow::switchProtocol(const QString& id)
{
    profilesSection->switchProtocol(id);
}

void MainWindow::refreshProtocolPage()
{
    profilesSection->refreshProtocolPage();
}

void MainWindow::openProtoSheet()
{
    profilesSection->openProtoSheet();
}

void MainWindow::refreshProtoSettingsPage()
{
    profilesSection->refreshProtoSettingsPage();
}

QString& MainWindow::protoSettingsId()
{
    return profilesSection->protoSettingsId;
}

void MainWindow::clearProfileConfirmed(const QString& id, const QString& title)
{
    profilesSection->clearProfileConfirmed(id, title);
}

void MainWindow::removeProtocolConfirmed(const QString& id)
{
    profilesSection->removeProtocolConfirmed(id);
}

bool MainWindow::storeClientSettings(const QList<QPair<QString, QString>>& values, const QString& openedFor)
{
    return profilesSection->storeClientSettings(values, openedFor);
}

QString MainWindow::addHysteriaServer(const HysteriaForm& form)
{
    return profilesSection->addHysteriaServer(form);
}

void MainWindow::openServerRenameSheet(QWidget* cardPage)
{
    profilesSection->openServerRenameSheet(cardPage);
}

bool MainWindow::renameServerFile(const QString& path, const QString& text)
{
    return profilesSection->renameServerFile(path, text);
}

QJsonArray MainWindow::loadSubscriptions()
{
    return profilesSection->loadSubscriptions();
}

void MainWindow::deleteSubscription(const QString& id)
{
    profilesSection->deleteSubscription(id);
}

bool MainWindow::restoreBackup(const QJsonObject& document, QString* error)
{
    return profilesSection->restoreBackup(document, error);
}

void MainWindow::onStartupSubscriptionCheck()
{
    profilesSection->onStartupSubscriptionCheck();
}

void MainWindow::onSubscriptionTimer()
{
    profilesSection->onSubscriptionTimer();
}
