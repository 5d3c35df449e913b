// What the provisioning section is handed of the window: the catalogue and
// store, and the other sections' operations as lambdas.
#include "gui/app/mainwindow.h"
#include "gui/profiles/profiles-section.h"

#include "gui/provisioning/provisioning-section.h"

#include <QStackedWidget>

using P = OrvoUi::PageId;

ProvisioningPorts MainWindow::provisioningPorts()
{
    ProvisioningPorts ports;
    ports.catalog = catalog;
    ports.servers = &servers;
    ports.currentProfile = [this] {
        return profilesSection->configFromFile(profilesSection->serverConfigPath());
    };
    ports.serverDisplayName = [this] { return profilesSection->serverDisplayName(); };
    ports.serverCardSubtitle = [this] { profilesSection->serverCardSubtitle(); };
    // Over the page shown: the server card, whose button asks.
    ports.openServerRenameSheet = [this] { profilesSection->openServerRenameSheet(pages->currentWidget()); };
    ports.openProtocolSettings = [this](const QString& id) {
        profilesSection->protoSettingsId = id;
        showPage(P::ProtocolSettings, true);
    };
    ports.deleteServer = [this] { profilesSection->onDeleteServerClicked(); };
    ports.requestDeactivate = [this] { profilesSection->requestDeactivate(); };
    return ports;
}
