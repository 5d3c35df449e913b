// The section's sharing part: the server card (page 15), the share page (17),
// the share result page (21), full access (22) and the client sheets. The
// shares run in ShareSession, the records live in ShareClientStore.
#include "gui/provisioning/provisioning-section.h"

#include "gui/base/process-state.h"
#include "gui/base/text-translation.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/provisioning/management-ssh.h"
#include "gui/provisioning/pages/client-sheets.h"
#include "gui/provisioning/pages/server-card-page.h"
#include "gui/provisioning/pages/share-conn-page.h"
#include "gui/provisioning/pages/share-full-access-page.h"
#include "gui/provisioning/pages/share-page.h"
#include "gui/provisioning/share-client-store.h"
#include "gui/provisioning/share-content.h"
#include "gui/provisioning/share-file.h"
#include "gui/provisioning/share-session.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/page-fade.h"
#include "gui/widgets/ready-sheets.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>

using P = OrvoUi::PageId;

namespace {

constexpr int kCopiedToastMs = 4000;
constexpr int kServicesToastMs = 4500;
constexpr double kServerPickerHeight = 0.4375;
constexpr double kProtocolPickerHeight = 0.5;
constexpr double kFormatPickerHeight = 0.4375;

QString catalogueId(const QString& title)
{
    for (const ProtocolInfo& info : protoCatalogue()) {
        if (info.title == title) return info.id;
    }
    return {};
}

} // namespace

// ---- page 15: the server card ------------------------------------------------------

QWidget* ProvisioningSection::buildServerCardPage()
{
    auto* page = new ServerCardPage(*context.toolkit, OrvoUi::simpleModeOn());
    serverCardPage = page;
    cardSubtitle = page->subtitleLabel();
    serverCardStack = page->stack();
    serverCardFade = page->fade();
    page->setTitle(ports.serverDisplayName());
    connect(page, &ServerCardPage::renameClicked, this, [this] { ports.openServerRenameSheet(); });
    connect(page, &ServerCardPage::protocolClicked, this, [this](const QString& id, bool installed) {
        if (!installed) return triggerProtocolInstall(id);
        ports.openProtocolSettings(id);
    });
    connect(page, &ServerCardPage::serviceClicked, this, &ProvisioningSection::showServicesUnavailable);
    connect(page, &ServerCardPage::managementClicked, this, &ProvisioningSection::onServerCardManagement);
    return page;
}

void ProvisioningSection::refreshServerCardPage()
{
    if (!serverCardPage) return;
    ports.serverCardSubtitle();
    serverCardPage->setTitle(ports.serverDisplayName());
    const QJsonObject profile = currentServerProfile();
    QList<ServerCardPage::ProtocolRow> rows;
    for (const ProtocolInfo& info : protoCatalogue())
        rows.append({info.id, info.title, info.description, ::isProtocolInstalled(profile, info.id)});
    serverCardPage->fill(rows);
}

void ProvisioningSection::showCardSubtitle(const QString& text)
{
    if (cardSubtitle) cardSubtitle->setText(text);
}

void ProvisioningSection::setUnderlineTab(int index)
{
    if (serverCardPage) serverCardPage->setUnderlineTab(index);
}

void ProvisioningSection::showServicesUnavailable()
{
    showToast(t("Services are not available in this ORVO build.", "Сервисы недоступны в этой сборке ORVO."),
              kServicesToastMs);
}

void ProvisioningSection::onServerCardManagement(int action)
{
    switch (action) {
    case ServerCardPage::ScanServer:
        return onScanServerClicked();
    case ServerCardPage::UpdatePackages:
        return onUpdatePackagesClicked();
    case ServerCardPage::RebootServer:
        return onRebootServerClicked();
    case ServerCardPage::RemoveServer:
        return ports.deleteServer();
    case ServerCardPage::ClearServer:
        return onClearServerClicked();
    default:
        return;
    }
}

// ---- the share session and its records ------------------------------------------------

ShareClientStore* ProvisioningSection::shareClientStore()
{
    if (!shareClientRecords) shareClientRecords = new ShareClientStore(ports.catalog->settings());
    return shareClientRecords;
}

ShareSession* ProvisioningSection::shareSession()
{
    if (sharing) return sharing;
    auto exec = [this](const QString& path, const QString& command, bool quiet, ManagementCallback done) {
        managementClient()->sshExecFor(path, command, quiet, std::move(done));
    };
    sharing = new ShareSession(ports.servers, shareClientStore(), exec, this);
    connect(sharing, &ShareSession::busyChanged, this, [this](bool busy) {
        if (sharePage) sharePage->setBusy(busy);
    });
    connect(sharing, &ShareSession::statusChanged, this, &ProvisioningSection::showShareStatus);
    connect(sharing, &ShareSession::contentReady, this,
            [this] { context.showPage(P::ShareConnection, true); });
    connect(
        sharing, &ShareSession::toast, this,
        [this](const QString& text, int ms, bool error, bool accent) { showToast(text, ms, error, accent); });
    connect(sharing, &ShareSession::removeQuestion, this, [this](const QString& name) {
        const ShareQuestion q = ShareSession::goneServerQuestion(name);
        askQuestion(q.title, q.text, q.confirm, q.cancel,
                    [this, name] { shareSession()->removeShareClient(name); });
    });
    connect(sharing, &ShareSession::usersChanged, this, &ProvisioningSection::rebuildUsersList);
    return sharing;
}

// ---- page 17: share --------------------------------------------------------------------

QWidget* ProvisioningSection::buildSharePage()
{
    auto* page = new SharePage(*context.toolkit);
    sharePage = page;
    connect(page, &SharePage::viewPicked, this, &ProvisioningSection::setUsersView);
    connect(page, &SharePage::moreClicked, this, &ProvisioningSection::openShareFullAccessDrawer);
    connect(page, &SharePage::serverRowClicked, this, &ProvisioningSection::openShareServerPicker);
    connect(page, &SharePage::protocolRowClicked, this, &ProvisioningSection::openShareProtocolPicker);
    connect(page, &SharePage::formatRowClicked, this, &ProvisioningSection::openShareFormatPicker);
    connect(page, &SharePage::shareClicked, this, [this] { runShare(shareFormat, false); });
    connect(page, &SharePage::searchChanged, this, &ProvisioningSection::rebuildUsersList);
    connect(page, &SharePage::clientClicked, this, &ProvisioningSection::openClientInfoSheet);
    shareProto = protocolOf(currentServerProfile());
    shareProtoTitles = shareableProtocols();
    if (shareProtoTitles.isEmpty()) shareProtoTitles << protoTitle(shareProto);
    page->protocolValue()->setText(protoTitle(shareProto));
    page->serverValue()->setText(ports.serverDisplayName());
    refreshShareRows();
    setUsersView(SharePage::ConnectionView);
    return page;
}

QStringList ProvisioningSection::shareableProtocols()
{
    QStringList titles;
    for (const QString& id : ::shareableProtocols(currentServerProfile()))
        titles << protoTitle(id);
    return titles;
}

QStringList ProvisioningSection::shareableFormats(const QString& protocol)
{
    QStringList names;
    for (const int format : ::shareableFormats(protocol))
        names << shareFormatName(format);
    return names;
}

void ProvisioningSection::refreshShareRows()
{
    if (!sharePage) return;
    const QStringList formats = shareableFormats(shareProto);
    const int shown = std::min(shareFormat != 0 ? 1 : 0, int(formats.size()) - 1);
    sharePage->setFormatRow(formats.value(shown), formats.size() >= 2);
}

void ProvisioningSection::refreshShareSource()
{
    const QString server = ports.serverDisplayName();
    if (sharePage) sharePage->serverValue()->setText(server);
    if (shareFullAccessPage) shareFullAccessPage->serverValue()->setText(server);
    const QString current = protocolOf(currentServerProfile());
    shareProtoTitles = shareableProtocols();
    if (shareProtoTitles.isEmpty()) shareProtoTitles << protoTitle(current);
    if (!shareProtoTitles.contains(protoTitle(shareProto))) {
        shareProto = current;
        shareFormat = AppShareFormat;
    }
    if (sharePage) sharePage->protocolValue()->setText(protoTitle(shareProto));
    refreshShareRows();
}

void ProvisioningSection::setUsersView(int view)
{
    if (!sharePage) return;
    sharePage->setView(view);
    if (view == SharePage::UsersView) rebuildUsersList();
}

void ProvisioningSection::rebuildUsersList()
{
    if (sharePage) sharePage->setUsers(shareClientStore()->shareClients());
}

void ProvisioningSection::openShareServerPicker()
{
    ::openRadioSheet(*context.sheets, t("Server", "Сервер"), {ports.serverDisplayName()}, 0,
                     kServerPickerHeight, [](int) {});
}

void ProvisioningSection::openShareProtocolPicker()
{
    const int chosen = std::max(0, int(shareProtoTitles.indexOf(protoTitle(shareProto))));
    ::openRadioSheet(*context.sheets, t("Protocol", "Протокол"), shareProtoTitles, chosen,
                     kProtocolPickerHeight, [this](int index) {
                         if (index < 0 || index >= shareProtoTitles.size()) return;
                         const QString title = shareProtoTitles.at(index);
                         shareProto = catalogueId(title);
                         if (sharePage) sharePage->protocolValue()->setText(title);
                         if (shareFormat != AppShareFormat) shareFormat = ::nativeShareFormat(shareProto);
                         refreshShareRows();
                     });
}

void ProvisioningSection::openShareFormatPicker()
{
    if (!sharePage || !sharePage->formatRow()->isEnabled()) return;
    const QStringList formats = shareableFormats(shareProto);
    const int native = ::nativeShareFormat(shareProto);
    int chosen = 0;
    for (int i = 0; i < formats.size(); ++i) {
        if ((i == 0 ? AppShareFormat : native) == shareFormat) chosen = i;
    }
    ::openRadioSheet(*context.sheets, t("Connection format", "Формат подключения"), formats, chosen,
                     kFormatPickerHeight, [this, formats, native](int index) {
                         if (index < 0 || index >= formats.size()) return;
                         shareFormat = index == 0 ? int(AppShareFormat) : native;
                         if (sharePage) sharePage->formatValue()->setText(formats.at(index));
                     });
}

void ProvisioningSection::selectShare(const QString& protocol, int format)
{
    shareProto = protocol;
    shareFormat = format;
    if (sharePage) sharePage->protocolValue()->setText(protoTitle(protocol));
    refreshShareRows();
}

QString ProvisioningSection::shareTypedName() const
{
    return sharePage ? sharePage->nameEdit()->text() : QString();
}

void ProvisioningSection::setShareTypedName(const QString& text)
{
    if (sharePage) sharePage->nameEdit()->setText(text);
}

QString ProvisioningSection::shareStatusText() const
{
    return sharePage ? sharePage->statusLabel()->text() : QString();
}

void ProvisioningSection::runShare(int format, bool fullAccess)
{
    shareSession()->runShare(format, fullAccess, shareTypedName(), shareProto);
}

void ProvisioningSection::showShareStatus(const QString& text, bool error)
{
    if (sharePage) sharePage->showStatus(text, error);
}

void ProvisioningSection::revokeShareUser(const QString& name)
{
    shareSession()->revokeShareUser(name);
}

// ---- client sheets -----------------------------------------------------------------------

void ProvisioningSection::openClientInfoSheet(const QString& name)
{
    const ShareClient client = shareClientStore()->record(name);
    const bool user = client.isUser();
    ::openClientInfoSheet(
        *context.sheets, client, [this, name] { openClientRenameSheet(name); },
        [this, name, user] { askRevokeShareClient(name, user); });
}

void ProvisioningSection::openClientRenameSheet(const QString& name)
{
    ::openClientRenameSheet(*context.sheets, name, [this, name](const QString& next) {
        QString error;
        if (!shareSession()->renameShareClient(name, next, &error) && error.isEmpty())
            error = t("The client cannot be renamed.", "Не удалось переименовать клиента.");
        return error;
    });
}

void ProvisioningSection::askRevokeShareClient(const QString& name, bool separateUser)
{
    context.sheets->closeSheet();
    if (separateUser) {
        const ShareQuestion q = ShareSession::revokeUserQuestion(name);
        askQuestion(q.title, q.text, q.confirm, q.cancel, [this, name] { revokeShareUser(name); });
        return;
    }
    const ShareQuestion q = ShareSession::removeCopyQuestion(name);
    askQuestion(q.title, q.text, q.confirm, q.cancel,
                [this, name] { shareSession()->removeShareClient(name); });
}

// ---- page 22: full access ------------------------------------------------------------------

QWidget* ProvisioningSection::buildShareFullAccessPage()
{
    auto* page = new ShareFullAccessPage(*context.toolkit);
    shareFullAccessPage = page;
    page->serverValue()->setText(ports.serverDisplayName());
    connect(page, &ShareFullAccessPage::serverRowClicked, this, &ProvisioningSection::openShareServerPicker);
    connect(page, &ShareFullAccessPage::shareClicked, this, [this] { runShare(AppShareFormat, true); });
    return page;
}

void ProvisioningSection::openShareFullAccessDrawer()
{
    ::openShareFullAccessDrawer(*context.sheets, [this] { context.showPage(P::ShareFullAccess, true); });
}

// ---- page 21: the share result ---------------------------------------------------------------

QWidget* ProvisioningSection::buildShareConnPage()
{
    auto* page = new ShareConnPage(*context.toolkit);
    shareConnPage = page;
    shareQrViewport = page->scrollArea()->viewport();
    shareQrFrame = page->qrFrame();
    connect(page, &ShareConnPage::copyClicked, this,
            [this] { copyShareText(shareSession()->content().configText); });
    connect(page, &ShareConnPage::copyStringClicked, this,
            [this] { copyShareText(shareSession()->content().nativeString); });
    connect(page, &ShareConnPage::settingsClicked, this, [this] {
        const ShareContent& content = shareSession()->content();
        openConfigTextSheet(content.contentHeader, content.configText);
    });
    connect(page, &ShareConnPage::shareClicked, this, &ProvisioningSection::saveShareFile);
    return page;
}

void ProvisioningSection::refreshShareConnPage()
{
    if (shareConnPage) shareConnPage->showContent(shareSession()->content(), shareResultNote());
}

QString ProvisioningSection::shareResultNote()
{
    // Full access holds the server's password: the result says so again above the buttons.
    if (shareSession()->content().fullAccess) return ShareFullAccessPage::secretWarningText();
    return shareSession()->note();
}

void ProvisioningSection::fitShareQr()
{
    if (shareConnPage) shareConnPage->fitQr();
}

void ProvisioningSection::updateShareQr()
{
    if (shareConnPage) shareConnPage->updateQr();
}

void ProvisioningSection::copyShareText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    showToast(t("Copied", "Скопировано"), kCopiedToastMs, false, true);
}

void ProvisioningSection::openConfigTextSheet(const QString& title, const QString& text)
{
    ::openConfigTextSheet(*context.sheets, title, text);
}

void ProvisioningSection::saveShareFile()
{
    const ShareContent content = shareSession()->content();
    if (content.isEmpty()) return;
    const QString proposed = proposedSharePath(content);
    const QString filter = shareSaveFilter(content);
    const QString path =
        pickSaveFile ? pickSaveFile(content.saveTitle, proposed, filter)
                     : QFileDialog::getSaveFileName(context.window, content.saveTitle, proposed, filter);
    if (path.isEmpty()) return;
    QString error;
    if (!writeShareFile(path, content, &error)) showToast(shareSaveFailedText(error), 6000, true);
}
