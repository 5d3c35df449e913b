// Sharing's part of the main window: the server card (page 15), the share
// page (17), the share result page (21), full access (22) and the client
// sheets. Thin glue: the pages are gui/provisioning/pages, the shares run in
// ShareSession, the records live in ShareClientStore.
#include "gui/app/mainwindow.h"

#include "gui/base/process-state.h"
#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/provisioning/pages/client-sheets.h"
#include "gui/provisioning/pages/server-card-page.h"
#include "gui/provisioning/pages/share-conn-page.h"
#include "gui/provisioning/pages/share-full-access-page.h"
#include "gui/provisioning/pages/share-page.h"
#include "gui/provisioning/share-client-store.h"
#include "gui/provisioning/share-content.h"
#include "gui/provisioning/share-file.h"
#include "gui/provisioning/share-session.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/page-fade.h"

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

QWidget* MainWindow::buildServerCardPage()
{
    auto* page = new ServerCardPage(toolkit, OrvoUi::simpleModeOn());
    serverCardPage = page;
    cardSubtitle = page->subtitleLabel();
    serverCardStack = page->stack();
    serverCardFade = page->fade();
    // The window's filter keeps the fade over the tab stack on every resize.
    page->stack()->installEventFilter(this);
    page->setTitle(serverDisplayName());
    connect(page, &ServerCardPage::renameClicked, this, [this, page] { openServerRenameSheet(page); });
    connect(page, &ServerCardPage::protocolClicked, this, [this](const QString& id, bool installed) {
        if (!installed) return triggerProtocolInstall(id);
        protoSettingsId() = id;
        showPage(P::ProtocolSettings, true);
    });
    connect(page, &ServerCardPage::serviceClicked, this, &MainWindow::showServicesUnavailable);
    connect(page, &ServerCardPage::managementClicked, this, &MainWindow::onServerCardManagement);
    return page;
}

void MainWindow::refreshServerCardPage()
{
    if (!serverCardPage) return;
    serverCardSubtitle();
    serverCardPage->setTitle(serverDisplayName());
    const QJsonObject profile = currentServerProfile();
    QList<ServerCardPage::ProtocolRow> rows;
    for (const ProtocolInfo& info : protoCatalogue())
        rows.append({info.id, info.title, info.description, isProtocolInstalled(profile, info.id)});
    serverCardPage->fill(rows);
}

void MainWindow::setUnderlineTab(int index)
{
    if (serverCardPage) serverCardPage->setUnderlineTab(index);
}

void MainWindow::showServicesUnavailable()
{
    showToast(t("Services are not available in this ORVO build.", "Сервисы недоступны в этой сборке ORVO."),
              kServicesToastMs);
}

void MainWindow::onServerCardManagement(int action)
{
    switch (action) {
    case ServerCardPage::ScanServer:
        return onScanServerClicked();
    case ServerCardPage::UpdatePackages:
        return onUpdatePackagesClicked();
    case ServerCardPage::RebootServer:
        return onRebootServerClicked();
    case ServerCardPage::RemoveServer:
        return onDeleteServerClicked();
    case ServerCardPage::ClearServer:
        return onClearServerClicked();
    default:
        return;
    }
}

// ---- the share session and its records ------------------------------------------------

ShareClientStore* MainWindow::shareClientStore()
{
    if (!shareClientRecords) shareClientRecords = new ShareClientStore(profileSettings);
    return shareClientRecords;
}

ShareSession* MainWindow::shareSession()
{
    if (sharing) return sharing;
    auto exec = [this](const QString& path, const QString& command, bool quiet, ManagementCallback done) {
        managementClient()->sshExecFor(path, command, quiet, std::move(done));
    };
    sharing = new ShareSession(&servers, shareClientStore(), exec, this);
    connect(sharing, &ShareSession::busyChanged, this, [this](bool busy) {
        if (sharePage) sharePage->setBusy(busy);
    });
    connect(sharing, &ShareSession::statusChanged, this, &MainWindow::showShareStatus);
    connect(sharing, &ShareSession::contentReady, this, [this] { showPage(P::ShareConnection, true); });
    connect(
        sharing, &ShareSession::toast, this,
        [this](const QString& text, int ms, bool error, bool accent) { showToast(text, ms, error, accent); });
    connect(sharing, &ShareSession::removeQuestion, this, [this](const QString& name) {
        const ShareQuestion q = ShareSession::goneServerQuestion(name);
        openQuestionSheet(q.title, q.text, q.confirm, q.cancel,
                          [this, name] { shareSession()->removeShareClient(name); });
    });
    connect(sharing, &ShareSession::usersChanged, this, &MainWindow::rebuildUsersList);
    return sharing;
}

// ---- page 17: share --------------------------------------------------------------------

QWidget* MainWindow::buildSharePage()
{
    auto* page = new SharePage(toolkit);
    sharePage = page;
    connect(page, &SharePage::viewPicked, this, &MainWindow::setUsersView);
    connect(page, &SharePage::moreClicked, this, &MainWindow::openShareFullAccessDrawer);
    connect(page, &SharePage::serverRowClicked, this, &MainWindow::openShareServerPicker);
    connect(page, &SharePage::protocolRowClicked, this, &MainWindow::openShareProtocolPicker);
    connect(page, &SharePage::formatRowClicked, this, &MainWindow::openShareFormatPicker);
    connect(page, &SharePage::shareClicked, this, [this] { runShare(shareFormat, false); });
    connect(page, &SharePage::searchChanged, this, &MainWindow::rebuildUsersList);
    connect(page, &SharePage::clientClicked, this, &MainWindow::openClientInfoSheet);
    shareProto = protocolOf(currentServerProfile());
    shareProtoTitles = shareableProtocols();
    if (shareProtoTitles.isEmpty()) shareProtoTitles << protoTitle(shareProto);
    page->protocolValue()->setText(protoTitle(shareProto));
    page->serverValue()->setText(serverDisplayName());
    refreshShareRows();
    setUsersView(SharePage::ConnectionView);
    return page;
}

QStringList MainWindow::shareableProtocols()
{
    QStringList titles;
    for (const QString& id : ::shareableProtocols(currentServerProfile()))
        titles << protoTitle(id);
    return titles;
}

QStringList MainWindow::shareableFormats(const QString& protocol)
{
    QStringList names;
    for (const int format : ::shareableFormats(protocol))
        names << shareFormatName(format);
    return names;
}

void MainWindow::refreshShareRows()
{
    if (!sharePage) return;
    const QStringList formats = shareableFormats(shareProto);
    const int shown = std::min(shareFormat != 0 ? 1 : 0, int(formats.size()) - 1);
    sharePage->setFormatRow(formats.value(shown), formats.size() >= 2);
}

void MainWindow::refreshShareSource()
{
    const QString server = serverDisplayName();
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

void MainWindow::setUsersView(int view)
{
    if (!sharePage) return;
    sharePage->setView(view);
    if (view == SharePage::UsersView) rebuildUsersList();
}

void MainWindow::rebuildUsersList()
{
    if (sharePage) sharePage->setUsers(shareClientStore()->shareClients());
}

void MainWindow::openShareServerPicker()
{
    openRadioSheet(t("Server", "Сервер"), {serverDisplayName()}, 0, kServerPickerHeight, [](int) {});
}

void MainWindow::openShareProtocolPicker()
{
    const int chosen = std::max(0, int(shareProtoTitles.indexOf(protoTitle(shareProto))));
    openRadioSheet(t("Protocol", "Протокол"), shareProtoTitles, chosen, kProtocolPickerHeight,
                   [this](int index) {
                       if (index < 0 || index >= shareProtoTitles.size()) return;
                       const QString title = shareProtoTitles.at(index);
                       shareProto = catalogueId(title);
                       if (sharePage) sharePage->protocolValue()->setText(title);
                       if (shareFormat != AppShareFormat) shareFormat = ::nativeShareFormat(shareProto);
                       refreshShareRows();
                   });
}

void MainWindow::openShareFormatPicker()
{
    if (!sharePage || !sharePage->formatRow()->isEnabled()) return;
    const QStringList formats = shareableFormats(shareProto);
    const int native = ::nativeShareFormat(shareProto);
    int chosen = 0;
    for (int i = 0; i < formats.size(); ++i) {
        if ((i == 0 ? AppShareFormat : native) == shareFormat) chosen = i;
    }
    openRadioSheet(t("Connection format", "Формат подключения"), formats, chosen, kFormatPickerHeight,
                   [this, formats, native](int index) {
                       if (index < 0 || index >= formats.size()) return;
                       shareFormat = index == 0 ? int(AppShareFormat) : native;
                       if (sharePage) sharePage->formatValue()->setText(formats.at(index));
                   });
}

void MainWindow::runShare(int format, bool fullAccess)
{
    const QString typed = sharePage ? sharePage->nameEdit()->text() : QString();
    shareSession()->runShare(format, fullAccess, typed, shareProto);
}

void MainWindow::showShareStatus(const QString& text, bool error)
{
    if (sharePage) sharePage->showStatus(text, error);
}

void MainWindow::revokeShareUser(const QString& name)
{
    shareSession()->revokeShareUser(name);
}

// ---- client sheets -----------------------------------------------------------------------

void MainWindow::openClientInfoSheet(const QString& name)
{
    const ShareClient client = shareClientStore()->record(name);
    const bool user = client.isUser();
    ::openClientInfoSheet(
        *sheets, client, [this, name] { openClientRenameSheet(name); },
        [this, name, user] { askRevokeShareClient(name, user); });
}

void MainWindow::openClientRenameSheet(const QString& name)
{
    ::openClientRenameSheet(*sheets, name, [this, name](const QString& next) {
        QString error;
        if (!shareSession()->renameShareClient(name, next, &error) && error.isEmpty())
            error = t("The client cannot be renamed.", "Не удалось переименовать клиента.");
        return error;
    });
}

void MainWindow::askRevokeShareClient(const QString& name, bool separateUser)
{
    closeSheet();
    if (separateUser) {
        const ShareQuestion q = ShareSession::revokeUserQuestion(name);
        openQuestionSheet(q.title, q.text, q.confirm, q.cancel, [this, name] { revokeShareUser(name); });
        return;
    }
    const ShareQuestion q = ShareSession::removeCopyQuestion(name);
    openQuestionSheet(q.title, q.text, q.confirm, q.cancel,
                      [this, name] { shareSession()->removeShareClient(name); });
}

// ---- page 22: full access ------------------------------------------------------------------

QWidget* MainWindow::buildShareFullAccessPage()
{
    auto* page = new ShareFullAccessPage(toolkit);
    shareFullAccessPage = page;
    page->serverValue()->setText(serverDisplayName());
    connect(page, &ShareFullAccessPage::serverRowClicked, this, &MainWindow::openShareServerPicker);
    connect(page, &ShareFullAccessPage::shareClicked, this, [this] { runShare(AppShareFormat, true); });
    return page;
}

void MainWindow::openShareFullAccessDrawer()
{
    ::openShareFullAccessDrawer(*sheets, [this] { showPage(P::ShareFullAccess, true); });
}

// ---- page 21: the share result ---------------------------------------------------------------

QWidget* MainWindow::buildShareConnPage()
{
    auto* page = new ShareConnPage(toolkit);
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
    connect(page, &ShareConnPage::shareClicked, this, &MainWindow::saveShareFile);
    return page;
}

void MainWindow::refreshShareConnPage()
{
    if (shareConnPage) shareConnPage->showContent(shareSession()->content(), shareResultNote());
}

QString MainWindow::shareResultNote()
{
    // Full access holds the server's password: the result says so again above the buttons.
    if (shareSession()->content().fullAccess) return ShareFullAccessPage::secretWarningText();
    return shareSession()->note();
}

void MainWindow::fitShareQr()
{
    if (shareConnPage) shareConnPage->fitQr();
}

void MainWindow::updateShareQr()
{
    if (shareConnPage) shareConnPage->updateQr();
}

void MainWindow::copyShareText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    showToast(t("Copied", "Скопировано"), kCopiedToastMs, false, true);
}

void MainWindow::openConfigTextSheet(const QString& title, const QString& text)
{
    ::openConfigTextSheet(*sheets, title, text);
}

void MainWindow::saveShareFile()
{
    const ShareContent content = shareSession()->content();
    if (content.isEmpty()) return;
    const QString proposed = proposedSharePath(content);
    const QString filter = shareSaveFilter(content);
    const QString path = pickSaveFile
                             ? pickSaveFile(content.saveTitle, proposed, filter)
                             : QFileDialog::getSaveFileName(this, content.saveTitle, proposed, filter);
    if (path.isEmpty()) return;
    QString error;
    if (!writeShareFile(path, content, &error)) showToast(shareSaveFailedText(error), 6000, true);
}
