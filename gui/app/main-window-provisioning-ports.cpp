// What the provisioning section reaches of the window, and the forwarders the
// glue not yet in sections calls.
#include "gui/app/mainwindow.h"

#include "gui/provisioning/provisioning-section.h"

using P = OrvoUi::PageId;

ProvisioningPorts MainWindow::provisioningPorts()
{
    ProvisioningPorts ports;
    ports.catalog = catalog;
    ports.servers = &servers;
    ports.currentProfile = [this] { return configFromFile(serverConfigPath()); };
    ports.serverDisplayName = [this] { return serverDisplayName(); };
    ports.serverCardSubtitle = [this] { serverCardSubtitle(); };
    ports.openServerRenameSheet = [this](QWidget* cardPage) { openServerRenameSheet(cardPage); };
    ports.openProtocolSettings = [this](const QString& id) {
        protoSettingsId() = id;
        showPage(P::ProtocolSettings, true);
    };
    ports.deleteServer = [this] { onDeleteServerClicked(); };
    ports.requestDeactivate = [this] { requestDeactivate(); };
    return ports;
}

// ---- forwarders to ProvisioningSection ---------------------------------------------

QList<PageEntry> MainWindow::provisioningPages()
{
    return provisioningSection->pages();
}

void MainWindow::triggerProtocolInstall(const QString& id)
{
    provisioningSection->triggerProtocolInstall(id);
}

void MainWindow::requestProtocolRemoval(const QString& id)
{
    provisioningSection->requestProtocolRemoval(id);
}

void MainWindow::openOvpnInstallPage()
{
    provisioningSection->openOvpnInstallPage();
}

void MainWindow::selectOvpnTransport(const QString& transport)
{
    provisioningSection->selectOvpnTransport(transport);
}

void MainWindow::prefillSetupPage(const PendingSetup& next, const QJsonObject& profile)
{
    provisioningSection->prefillSetupPage(next, profile);
}

QJsonObject MainWindow::currentServerProfile()
{
    return provisioningSection->currentServerProfile();
}

void MainWindow::showCardSubtitle(const QString& text)
{
    provisioningSection->showCardSubtitle(text);
}

ShareSession* MainWindow::shareSession()
{
    return provisioningSection->shareSession();
}

QString MainWindow::shareResultNote()
{
    return provisioningSection->shareResultNote();
}

QStringList MainWindow::shareableFormats(const QString& proto)
{
    return provisioningSection->shareableFormats(proto);
}

void MainWindow::selectShare(const QString& protocol, int format)
{
    provisioningSection->selectShare(protocol, format);
}

QString MainWindow::shareTypedName() const
{
    return provisioningSection->shareTypedName();
}

void MainWindow::setShareTypedName(const QString& text)
{
    provisioningSection->setShareTypedName(text);
}

QString MainWindow::shareStatusText() const
{
    return provisioningSection->shareStatusText();
}

std::function<QString(const QString&, const QString&, const QString&)> MainWindow::shareSaveDialog() const
{
    return provisioningSection->pickSaveFile;
}
