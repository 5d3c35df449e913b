// Server profiles' part of the main window: the page table, and members that
// forward to the pages (gui/profiles/pages) and the store (gui/profiles).
// The servers are the catalogue's; what shows them follows its change signal
// (onServersChanged). Built into orvo-gui (gui/app).
#include "gui/app/mainwindow.h"

#include "gui/base/process-state.h"
#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/monitoring/health-monitor.h"
#include "gui/monitoring/latency-probes.h"
#include "gui/profiles/client-settings.h"
#include "gui/profiles/hysteria-form.h"
#include "gui/profiles/import-error-report.h"
#include "gui/profiles/pages/add-connection-page.h"
#include "gui/profiles/pages/hysteria-page.h"
#include "gui/profiles/pages/plans-page.h"
#include "gui/profiles/pages/proto-client-page.h"
#include "gui/profiles/pages/protocol-page.h"
#include "gui/profiles/pages/protocol-settings-page.h"
#include "gui/profiles/pages/protocol-sheet.h"
#include "gui/profiles/pages/qr-image-decoder.h"
#include "gui/profiles/pages/server-rename-sheet.h"
#include "gui/profiles/pages/servers-page.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/profiles/protocol-choices.h"
#include "gui/profiles/server-list-rows.h"
#include "gui/shell/interface-logs.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/sheet-card.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using P = OrvoUi::PageId;

namespace {

constexpr int kErrorToastMs = 4500;

} // namespace

// Each entry ties a page id to the function that builds the page. The optional third callable
// brings an already built page up to date; pages without one have no refresh registered here.
QList<PageEntry> MainWindow::profilesPages()
{
    return {{P::AddConnection, [this] { return buildConfigPage(); }},
            {P::Servers, [this] { return buildServersPage(); }, [this] { return shownServersPage(); }},
            {P::Backup, [this] { return buildBackupPage(); }},
            {P::Plans, [this] { return buildOrvoPlansPage(); }},
            {P::Protocols, [this] { return buildProtocolPage(); }, [this] { return refreshProtocolPage(); }},
            {P::ProtocolSettings, [this] { return buildProtoSettingsPage(); },
             [this] { return refreshProtoSettingsPage(); }},
            {P::ProtoClient, [this] { return buildProtoClientPage(); },
             [this] { return fillProtoClientFields(); }},
            {P::Subscriptions, [this] { return buildSubscriptionsPage(); }},
            {P::Hysteria, [this] { return buildHysteriaPage(); }}};
}

// ---- server files and the list ------------------------------------------------

ServerStore& MainWindow::serverStore()
{
    return servers;
}

QJsonObject MainWindow::configFromFile(const QString& path)
{
    return servers.profile(path);
}

// Everything that lists the servers or shows the current one, once per
// change; a change made while refreshing runs the list again afterwards.
void MainWindow::onServersChanged(ServerCatalog::Changes what)
{
    serversPending |= what;
    // A nested call has only recorded its bits at this point. The loop of the outer call picks
    // them up, so refreshes do not run inside one another.
    if (serversRefreshing) return;
    serversRefreshing = true;
    while (serversPending) {
        // Cleared before the refreshes, not after them: a change reported during a refresh sets
        // the bits again and causes another pass, whereas clearing afterwards would lose it. The
        // loop ends with the first pass that reports no change.
        serversPending = {};
        refreshServersPage();
        refreshServerCardPage();
        emit serverListChanged();
    }
    serversRefreshing = false;
}

QString MainWindow::writeServerFile(const QJsonObject& profile)
{
    return serverStore().writeServerFile(profile);
}

// More than a getter: asking for the path also moves the session to that file. An empty path
// leaves the session where it is.
QString MainWindow::serverConfigPath()
{
    const QString shown = servers.serverConfigPath();
    // The session follows the file every page shows, so removal, protocol
    // changes, client settings and renaming all touch that same file.
    if (!shown.isEmpty()) catalog->follow(shown);
    return shown;
}

QStringList MainWindow::serverFiles()
{
    return serverStore().serverFiles();
}

// The path is fetched once, so the name and the profile are taken from the same file.
QString MainWindow::serverDisplayName()
{
    const QString path = serverConfigPath();
    return nameForServer(path, configFromFile(path));
}

void MainWindow::saveServerList(const QStringList& paths)
{
    serverStore().saveServerList(paths);
}

void MainWindow::addToServerList(const QString& path)
{
    serverStore().addToServerList(path);
}

// Makes the server current and ends a running tunnel if that changes the selection. Use
// moveCurrentServer() to change the selection and keep the tunnel.
void MainWindow::setActiveServer(const QString& path)
{
    selectServer(path, true);
}

void MainWindow::moveCurrentServer(const QString& path)
{
    selectServer(path, false);
}

void MainWindow::selectServer(const QString& path, bool endTunnel)
{
    // Read before the selection changes, so the decision below rests on the state in which the
    // server was picked.
    const bool tunnelUp = state->tunnelConnected();
    ServerCatalog::Batch batch(catalog);
    // Any result other than Changed stops here, so picking the server that is already current does
    // not cut a running tunnel.
    if (servers.setActiveServer(path) != ServerStore::Selection::Changed) return;
    // The new server is not connected on its own: a running tunnel ends.
    if (tunnelUp && endTunnel) requestDeactivate();
}

QString MainWindow::nameForServer(const QString& path, const QJsonObject& profile)
{
    return serverStore().nameForServer(path, profile);
}

QSet<int> MainWindow::usedServerNumbers()
{
    return serverStore().usedServerNumbers();
}

int MainWindow::firstFreeServerNumber()
{
    return serverStore().firstFreeServerNumber();
}

QString MainWindow::fallbackServerName(const QString& path)
{
    return serverStore().fallbackServerName(path);
}

int MainWindow::serverPreferenceKey(const QString& path)
{
    return serverStore().serverPreferenceKey(path, serverLatencies());
}

bool MainWindow::serverWentDark(const QString& path)
{
    return serverStore().serverWentDark(path, monitor->probes()->currentProbe());
}

// Sends the request over ipc first and then tells the listeners inside the window.
void MainWindow::requestDeactivate()
{
    ipc.deactivate();
    emit deactivateRequested();
}

// ---- import ------------------------------------------------------------------------

void MainWindow::importLink(const QString& text, InputOrigin origin)
{
    QJsonObject profile;
    QString error;
    // The profile is stored only after a successful parse, so a bad input changes nothing in the
    // server list.
    if (!parseConfig(text, profile, error, origin)) {
        // The log gets the filtered line and not the raw error, which may quote the input with its
        // keys.
        appendLog(importFailureLogLine(text, error));
        showImportError(error, true);
        return;
    }
    // Decides further down whether the imported server becomes current. Taken before the file is
    // stored.
    const bool tunnelUp = state->tunnelConnected();
    QString why;
    // Listed here; made current below through the servers page's own road.
    const QString path = serverStore().storeImported(profile, true, &why);
    // An empty path is how storeImported() reports a failed write; the reason is in `why`.
    if (path.isEmpty()) {
        showToast(t("Cannot write %1", "Нельзя записать %1").arg(ServerStore::serversDir()) +
                      QLatin1Char('\n') + why,
                  4000, true);
        return;
    }
    // With a tunnel up, the import is only added to the list. Making it current would go through
    // selectServer(), which ends the tunnel.
    if (!tunnelUp) setActiveServer(path);
    appendLog(t("imported → %1", "импортирован → %1").arg(path));
    showToast(t("Config imported:\n%1", "Конфиг импортирован:\n%1").arg(path), 4000);
}

void MainWindow::onImportClicked()
{
    // The field exists only after buildConfigPage() has run; without it the text counts as empty.
    const QString text = keyField ? keyField->text().trimmed() : QString();
    // One button serves three roads: an empty field opens the file dialog, a web address is
    // treated as a subscription, and the rest is a link, a pasted configuration or a path. Web
    // addresses are sorted out first because parseConfig() has no such scheme and would try to
    // open them as files.
    if (text.isEmpty()) {
        pickAndImportFile(importFileFilter());
    } else if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
               text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        importSubscription(text, QString());
    } else {
        importLink(text, InputOrigin::UserTyped);
    }
}

// Goes through the field and the button's handler, so entered text takes the same road as typed
// text. The handler reads the text back from the field, so the add-connection page has to be built
// first.
void MainWindow::importEntered(const QString& text)
{
    if (keyField) keyField->setText(text);
    onImportClicked();
}

void MainWindow::pickAndImportFile(const QString& filter)
{
    const QString caption = t("Open config", "Открыть конфиг");
    // pickOpenFile, when set, stands in for the system dialog. Either way an empty path means that
    // nothing was chosen.
    const QString path = pickOpenFile ? pickOpenFile(caption, filter)
                                      : QFileDialog::getOpenFileName(this, caption, QString(), filter);
    // Marked as typed by the user, since parseConfig() opens local files for that origin only.
    if (!path.isEmpty()) importLink(path, InputOrigin::UserTyped);
}

QString MainWindow::importFileFilter() const
{
    // The leading :: names the free function from the import pipeline; without it this member
    // would call itself.
    return ::importFileFilter();
}

// Picks an image, decodes it and asks before importing. Nothing is stored until the user accepts
// the question that shows the decoded link.
void MainWindow::pickAndImportQr()
{
    const QString caption = t("Open QR code image", "Открыть изображение QR-кода");
    const QString filter = t("Images (*.png *.jpg *.jpeg *.bmp *.webp);;All files (*)",
                             "Изображения (*.png *.jpg *.jpeg *.bmp *.webp);;Все файлы (*)");
    const QString path = pickOpenFile ? pickOpenFile(caption, filter)
                                      : QFileDialog::getOpenFileName(this, caption, QString(), filter);
    if (path.isEmpty()) return;
    QString text;
    QString error;
    const bool ok = decodeQrImage(path, text, &error);
    // Trimmed here because parseConfig() expects trimmed input: its scheme check looks at the very
    // first characters.
    const QString link = text.trimmed();
    // A code that decodes to blank text is treated as a failure too, so the question never opens
    // with an empty link.
    if (!ok || link.isEmpty()) {
        appendLog(QStringLiteral("qr import failed: %1").arg(error));
        showToast(qrFailureToast(error), 4000, true);
        return;
    }
    // A decoded text is received, not typed: it never names a local file.
    openQuestionSheet(t("Import from QR code?", "Импортировать из QR-кода?"),
                      t("Decoded link:", "Распознанная ссылка:") + QLatin1Char(' ') + qrShownLink(link),
                      t("Import", "Импортировать"), t("Cancel", "Отменить"),
                      [this, link] { importLink(link, InputOrigin::Received); });
}

// Shows a failed import on a sheet. There is no second choice to offer, so the second button's
// text is empty and the action does nothing.
void MainWindow::showImportError(const QString& text, bool maybeLink)
{
    const ImportErrorReport report = importErrorReport(text, maybeLink);
    // This line carries only the numeric code and kind; the detail goes to the sheet.
    bootLog(report.bootLine);
    openQuestionSheet(
        report.title, report.body, t("Close", "Закрыть"), QString(), [] {}, false, true);
}

// ---- the add-connection page ----------------------------------------------------------

QWidget* MainWindow::buildConfigPage()
{
    auto* page = new AddConnectionPage(toolkit, OrvoUi::simpleModeOn());
    addPage = page;
    // The page's widgets are also kept in members, because other methods of the window, such as
    // onImportClicked(), use them directly.
    keyField = page->keyEdit();
    pasteKeyButton = page->pasteKeyButton();
    clearKeyButton = page->clearKeyButton();
    keyField->installEventFilter(this);
    connect(page, &AddConnectionPage::continueRequested, this, &MainWindow::onImportClicked);
    connect(page, &AddConnectionPage::infoRequested, this, &MainWindow::showInfoSheet);
    connect(page, &AddConnectionPage::websiteRequested, this, &MainWindow::onConfigWebsiteClicked);
    // The first cases open a page or start an import directly. Options without a case of their own
    // lead to the Hysteria form, so a new option has to be given its case here.
    connect(page, &AddConnectionPage::optionPicked, this, [this](int option) {
        switch (option) {
        case AddConnectionPage::Plans:
            return showPage(P::Plans, true);
        case AddConnectionPage::OwnServer:
            return showPage(P::ServerSetup, true);
        case AddConnectionPage::SettingsFile:
            return pickAndImportFile(importFileFilter());
        case AddConnectionPage::QrImage:
            return pickAndImportQr();
        case AddConnectionPage::Subscription:
            return showPage(P::Subscriptions, true);
        default:
            return showPage(P::Hysteria, true);
        }
    });
    return page;
}

// This forward and the three after it do nothing until buildConfigPage() has set addPage, so they
// can be called at any time.
void MainWindow::layoutKeyField()
{
    if (addPage) addPage->layoutKeyField();
}

void MainWindow::onPasteKeyClicked()
{
    if (addPage) addPage->onPasteKeyClicked();
}

void MainWindow::onClearKeyClicked()
{
    if (addPage) addPage->onClearKeyClicked();
}

void MainWindow::onKeyTextChanged(const QString& text)
{
    if (addPage) addPage->onKeyTextChanged(text);
}

// ---- the servers page -------------------------------------------------------------------

QWidget* MainWindow::buildServersPage()
{
    auto* page = new ServersPage(toolkit);
    // Has to be set before refreshServersPage() is called below, which returns at once while the
    // member is null.
    serversPage = page;
    serverListBox = page->listBox();
    serverListLayout = page->listLayout();
    // The server is made current before its card is shown, so the card opens on the clicked
    // server. Clicking a different server while connected also ends the tunnel.
    connect(page, &ServersPage::serverClicked, this, [this](const QString& path) {
        setActiveServer(path);
        showPage(P::ServerCard, true);
    });
    refreshServersPage();
    return page;
}

// The rows are shown at once with the latencies already known, and a new measurement is started
// after that.
void MainWindow::shownServersPage()
{
    refreshServersPage();
    probeServersLatency();
}

void MainWindow::refreshServersPage()
{
    if (!serversPage) return;
    // Resolved once for the whole list. The call also moves the session to this file, so the
    // marked row and the session agree.
    const QString current = serverConfigPath();
    serversPage->setRows(serverListRows(serverStore(), serverLatencies(), current));
}

QPixmap MainWindow::makeBadge(int icon, const QColor& colour)
{
    return makeServerBadge(icon, colour);
}

bool MainWindow::serverOrderLess(const QString& a, const QString& b)
{
    // The :: reaches the free function of the same name, which gets the store and the latencies
    // that this member supplies.
    return ::serverOrderLess(serverStore(), serverLatencies(), a, b);
}

// Refuses while the tunnel is up and otherwise asks first; the file is removed only from the
// question's callback. The removal concerns this application alone and does not touch the server.
void MainWindow::onDeleteServerClicked()
{
    if (state->tunnelConnected()) {
        showToast(t("Cannot remove server during active connection",
                    "Невозможно удалить сервер во время активного подключения"),
                  5000);
        return;
    }
    showQuestion(
        t("Do you want to remove the server from application? All installed ORVO services will still "
          "remain on the server.",
          "Удалить сервер из приложения? Все установленные сервисы ORVO останутся на сервере."),
        15000, [this] { deleteCurrentServer(); }, nullptr);
}

void MainWindow::deleteCurrentServer()
{
    bootLog(QStringLiteral("ipc send: deactivate (remove server)"));
    // Requested whatever the present state is: the tunnel may have come up while the question was
    // open, after the check in onDeleteServerClicked().
    requestDeactivate();
    // The file the card shows, whatever a stale member said.
    if (!removeListedServer(serverConfigPath())) return;
    // With servers left, the list is shown. After the last one is gone, simple mode goes to the
    // add-connection page and the full interface to Home. A failed removal has returned above and
    // leaves the user on the same page.
    if (!servers.serverFiles().isEmpty())
        showPage(P::Servers, false);
    else
        showPage(OrvoUi::simpleModeOn() ? P::AddConnection : P::Home, false);
}

// Reports both outcomes to the user itself, so callers need only the result to decide where to go
// next. False means that the store could not remove the server.
bool MainWindow::removeListedServer(const QString& path)
{
    QString error;
    if (!serverStore().removeServer(path, &error)) {
        showToast(
            t("Cannot delete the config file: %1", "Не удалось удалить файл конфигурации: %1").arg(path) +
                QLatin1Char('\n') + error,
            6000, true);
        return false;
    }
    showToast(t("Server deleted", "Сервер удалён"), 4000);
    return true;
}

void MainWindow::serverCardSubtitle()
{
    // The label is missing until the server card has been built, and there is nothing to update
    // before that.
    if (!cardSubtitle) return;
    cardSubtitle->setText(serverCardSubtitleText(configFromFile(serverConfigPath())) + latencySuffix());
}

// ---- protocols --------------------------------------------------------------------------

bool MainWindow::isProtocolInstalled(const QJsonObject& profile, const QString& id) const
{
    return ::isProtocolInstalled(profile, id);
}

bool MainWindow::protoUsable(const QString& id)
{
    return serverStore().protoUsable(id);
}

QString MainWindow::activeProtocolLabel()
{
    return serverStore().activeProtocolLabel(OrvoUi::simpleModeOn());
}

// Switches the current server to another protocol, or leads to its installation when the store has
// no usable settings for it. Refused while connected, because the running tunnel was started with
// the old protocol. Only the Switched result reaches the code after the switch; the other results
// return from their case.
void MainWindow::switchProtocol(const QString& id)
{
    if (state->tunnelConnected()) {
        showToast(t("Cannot change the protocol while a tunnel is connected.",
                    "Невозможно изменить протокол во время активного соединения"),
                  kErrorToastMs, true);
        return;
    }
    const ServerStore::SwitchResult result = servers.switchProtocol(id);
    switch (result) {
    // The profile marks the protocol as installed but there is no saved data to switch to. It is
    // logged and then handled like a protocol that is not installed.
    case ServerStore::SwitchResult::StaleMarker:
        bootLog(QStringLiteral("proto: %1 marker stale, no plane snapshot — reinstall prompt").arg(id));
        [[fallthrough]];
    case ServerStore::SwitchResult::NeedsInstall:
        triggerProtocolInstall(id);
        return;
    // Nothing to write or refresh, so choosing the active protocol just closes the sheet.
    case ServerStore::SwitchResult::AlreadyActive:
        closeProtoSheet();
        return;
    case ServerStore::SwitchResult::WriteFailed:
        showToast(t("Could not write the config file.", "Не удалось записать файл конфигурации."),
                  kErrorToastMs, true);
        return;
    case ServerStore::SwitchResult::Switched:
        break;
    }
    bootLog(QStringLiteral("proto: active -> %1").arg(id));
    // The page and the drawer are both updated here, since either can show the protocol that was
    // active before.
    refreshProtocolPage();
    showDrawerProtocol(protoTitle(id));
}

void MainWindow::clearProtoProfile(const QString& id)
{
    servers.clearProtoProfile(id);
    refreshProtocolPage();
}

// Unlike clearProtoProfile(), this also rewrites the drawer's label. The label is asked from the
// store after the sweep, so it shows what is active now and not the id that was swept.
void MainWindow::sweepProtocol(const QString& id)
{
    servers.sweepProtocol(id);
    refreshProtocolPage();
    showDrawerProtocol(activeProtocolLabel());
}

QWidget* MainWindow::buildProtocolPage()
{
    auto* page = new ProtocolPage(toolkit);
    // Set before the refresh below, which does nothing while the member is null.
    protocolPage = page;
    protocolList = page->protocolList();
    connect(page, &ProtocolPage::protocolPicked, this, &MainWindow::switchProtocol);
    refreshProtocolPage();
    return page;
}

void MainWindow::refreshProtocolPage()
{
    if (!protocolPage) return;
    protocolPage->setChoices(protoChoices(configFromFile(serverConfigPath()), true));
}

// Offers the protocols of the current server on a sheet. The choices are read from the file when
// the sheet opens.
void MainWindow::openProtoSheet()
{
    openProtocolSheet(*sheets, protoChoices(configFromFile(serverConfigPath()), false),
                      [this](const ProtoChoice& choice) {
                          switchProtocol(choice.id);
                          // Closes the sheet for protocols that were installed when it opened;
                          // others have gone on to installation. The overlay is tested because
                          // switchProtocol() closes the sheet itself when the protocol is already
                          // active.
                          if (choice.state == ProtoInstalled && sheets->protoOverlay) closeProtoSheet();
                      });
}

// ---- protocol settings ----------------------------------------------------------------------

QWidget* MainWindow::buildProtoSettingsPage()
{
    auto* page = new ProtocolSettingsPage(toolkit);
    protoSettingsPage = page;
    // Clearing and removing go through a confirmation first, while the two settings rows open
    // their page at once. There is no default case, so an action added to the enum does nothing
    // until it is handled here.
    connect(page, &ProtocolSettingsPage::rowPicked, this,
            [this](ProtoSettingsAction action, const QString& id, const QString& title) {
                switch (action) {
                case ProtoSettingsAction::ConnectionSettings:
                    return showPage(P::ProtoClient, true);
                case ProtoSettingsAction::ServerSettings:
                    return openOvpnInstallPage();
                case ProtoSettingsAction::ClearProfile:
                    return confirmClearProfile(id, title);
                case ProtoSettingsAction::Remove:
                    return confirmRemoveProtocol(id, title);
                }
            });
    return page;
}

// The page is built empty; its rows depend on protoSettingsId and are filled here, so that id has
// to be set before the page is refreshed.
void MainWindow::refreshProtoSettingsPage()
{
    if (!protoSettingsPage) return;
    bootLog(QStringLiteral("PROTOSettingsPage-LAYOUT-v34b"));
    protoSettingsPage->fill(protoSettingsId);
}

void MainWindow::confirmClearProfile(const QString& id, const QString& title)
{
    // Only the protocol the tunnel is using is protected. With a tunnel over one protocol, the
    // stored profile of another can still be cleared.
    if (state->tunnelConnected() && protocolOf(configFromFile(serverConfigPath())) == id) {
        showToast(t("Unable to clear the profile while there is an active connection",
                    "Невозможно очистить профиль, пока есть активное подключение"),
                  kErrorToastMs, true);
        return;
    }
    // The sheet answers after this method has returned, so the callback keeps its own copies of
    // the id and the title.
    openQuestionSheet(t("Clear %1 profile?", "Очистить %1 профиль?").arg(title),
                      t("The connection configuration will be deleted for this device only",
                        "Конфигурация подключения будет удалена только для этого устройства"),
                      t("Continue", "Продолжить"), t("Cancel", "Отменить"),
                      [this, id, title] { clearProfileConfirmed(id, title); });
}

void MainWindow::clearProfileConfirmed(const QString& id, const QString& title)
{
    clearProtoProfile(id);
    showToast(t("%1 cached profile cleared", "%1 закэшированный профиль очищен").arg(title), kErrorToastMs);
}

void MainWindow::confirmRemoveProtocol(const QString& id, const QString& title)
{
    // The same guard as for clearing a profile: the protocol in use stays, others may be removed
    // while connected. The question below differs because this removal reaches the server and
    // everyone who connects to it.
    if (state->tunnelConnected() && protocolOf(configFromFile(serverConfigPath())) == id) {
        showToast(t("Cannot remove the active protocol", "Нельзя удалить активный протокол"), kErrorToastMs,
                  true);
        return;
    }
    openQuestionSheet(
        t("Remove %1 from the server?", "Удалить %1 с сервера?").arg(title),
        t("Everyone you shared the configuration of your VPN with will no longer be able to connect "
          "to it",
          "Все пользователи, с которыми вы поделились конфигурацией вашего VPN, больше не смогут к "
          "нему подключаться"),
        t("Continue", "Продолжить"), t("Cancel", "Отменить"), [this, id] { removeProtocolConfirmed(id); });
}

// The set-up page takes the removal: it fills itself from the server file and
// starts when the SSH details are complete.
void MainWindow::removeProtocolConfirmed(const QString& id)
{
    // Recorded before the call below, which is also the one used for installing: the set-up page
    // has to find the request waiting to know that it is to remove.
    pending.requestRemoval(id);
    triggerProtocolInstall(id);
}

// ---- client settings -----------------------------------------------------------------------

QWidget* MainWindow::buildProtoClientPage()
{
    auto* page = new ProtoClientPage(toolkit);
    protoClientPage = page;
    // The edits are also collected in a window member. Building appends to that list, so the page
    // is expected to be built once.
    for (QLineEdit* edit : page->fields())
        protoClientFields << edit;
    connect(page, &ProtoClientPage::saveRequested, this, &MainWindow::saveProtoClient);
    return page;
}

void MainWindow::fillProtoClientFields()
{
    if (!protoClientPage) return;
    const QJsonObject profile = configFromFile(serverConfigPath());
    // The plane, meaning the part of the profile the page edits, is derived from the profile and
    // the protocol the page was opened for. storeClientSettings() derives it with the same
    // function, so values return to the place they were read from.
    protoClientPage->fill(clientSettingsView(profile, clientSettingsPlane(profile, protoSettingsId)));
}

void MainWindow::saveProtoClient()
{
    if (!protoClientPage) return;
    bootLog(QStringLiteral("protoClient: save enter"));
    storeClientSettings(protoClientPage->values(), protoSettingsId);
}

// Applies the entered values to the current server's profile and writes the file. Returns true
// only after a successful write; every failure shows its own toast.
bool MainWindow::storeClientSettings(const QList<QPair<QString, QString>>& values, const QString& openedFor)
{
    const QString path = serverConfigPath();
    // Read again from the file and not kept from the time the page was filled, so changes written
    // in between are not overwritten with old values.
    QJsonObject profile = configFromFile(path);
    const QString plane = clientSettingsPlane(profile, openedFor);
    // Values out of range return from here before anything is written. Only the local copy of the
    // profile may have been touched by then.
    switch (applyClientSettings(profile, values, plane)) {
    case ClientSettingsError::Mtu:
        showToast(t("MTU must be 576-1500", "MTU должен быть 576-1500"), 4000, true);
        return false;
    case ClientSettingsError::Keepalive:
        showToast(t("Keepalive must be 0-180", "Keepalive должен быть 0-180"), 4000, true);
        return false;
    case ClientSettingsError::None:
        break;
    }
    // The two checks below come before the write on purpose. An unreadable file gives an empty
    // profile, and writing that back would replace the server's file with one that holds little
    // more than these settings.
    QString error;
    if (path.isEmpty())
        error = t("no server is selected", "сервер не выбран");
    else if (configFromFile(path).isEmpty())
        error = t("the server file cannot be read", "файл сервера не читается");
    // The write is attempted only if neither check has set an error; a failed write fills the same
    // variable, so one toast below serves all three cases.
    if (error.isEmpty() && ServerStore::writeProfileTo(path, profile, &error)) {
        bootLog(QStringLiteral("protoClient: config written"));
        showToast(t("Saved. Applies on next connect", "Сохранено. Применится при следующем подключении"),
                  4000);
        return true;
    }
    showToast(t("Cannot write config", "Нельзя записать конфиг") + QStringLiteral(": ") + error, 4000, true);
    return false;
}

// ---- Hysteria 2 form and plans ----------------------------------------------------------------

QWidget* MainWindow::buildHysteriaPage()
{
    auto* page = new HysteriaPage(toolkit);
    connect(page, &HysteriaPage::addRequested, this, &MainWindow::onAddHysteriaClicked);
    return page;
}

void MainWindow::onAddHysteriaClicked(const HysteriaForm& form)
{
    // The card opens only for a server that was really added. After an error the form stays open
    // with the toast, so the input can be corrected.
    if (!addHysteriaServer(form).isEmpty()) showPage(P::ServerCard, true);
}

// Returns the path of the new server's file, or an empty text after any failure, for which a toast
// has already been shown.
QString MainWindow::addHysteriaServer(const HysteriaForm& form)
{
    QJsonObject profile;
    switch (hysteriaProfile(form, profile)) {
    case HysteriaFormError::Missing:
        showToast(
            t("Server address and auth password are required", "Нужны адрес сервера и пароль авторизации"),
            4000, true);
        return {};
    case HysteriaFormError::Port:
        showToast(t("The port must be a number from 1 to 65535", "Порт должен быть числом от 1 до 65535"),
                  4000, true);
        return {};
    case HysteriaFormError::None:
        break;
    }
    QString error;
    // The file is written before the server is listed, so a failed write leaves no entry in the
    // list without a file behind it.
    const QString path = serverStore().writeServerFile(profile, &error);
    if (path.isEmpty()) {
        showToast(t("Cannot write the server config", "Не удалось записать конфиг сервера") +
                      QStringLiteral(": ") + error,
                  4000, true);
        return {};
    }
    addToServerList(path);
    refreshServersPage();
    showToast(t("Hysteria2 server added", "Сервер Hysteria2 добавлен"), 3500);
    // Makes the new server current even while connected, which ends the running tunnel.
    // importLink() differs here: it leaves the current server alone when a tunnel is up.
    setActiveServer(path);
    return path;
}

QWidget* MainWindow::buildOrvoPlansPage()
{
    auto* page = new PlansPage(toolkit);
    // Both plans lead to a hint on how to import a key or a configuration; choosing one sets
    // nothing up.
    connect(page, &PlansPage::owgHintRequested, this, &MainWindow::showOwgPlanHint);
    connect(page, &PlansPage::vlessHintRequested, this, &MainWindow::showVlessPlanHint);
    return page;
}

void MainWindow::showOwgPlanHint()
{
    showToast(t("OWG is already set up on your server. Import the config or the key to connect.",
                "OWG уже настроен на вашем сервере. Импортируйте конфиг или ключ, чтобы подключиться."),
              5000);
}

void MainWindow::showVlessPlanHint()
{
    showToast(t("Import a vless:// key via the field above or a settings file to use VLESS.",
                "Импортируйте ключ vless:// через поле выше или файл настроек, чтобы использовать VLESS."),
              5000);
}

// ---- the rename sheet ------------------------------------------------------------------------

void MainWindow::openServerRenameSheet(QWidget* cardPage)
{
    if (!cardPage) return;
    bootLog(QStringLiteral("rename-sheet: clicked, pageH=%1").arg(cardPage->height()));
    // A second click while the sheet is open is logged but opens no second sheet.
    // closeServerRenameSheet() clears the member and so allows the next one.
    if (renameOverlay) return;
    // The sheet belongs to the card page and starts with the name now shown for the current
    // server.
    auto* sheet = new ServerRenameSheet(cardPage, serverDisplayName());
    renameOverlay = sheet;
    renameCard = sheet->card();
    connect(sheet, &ServerRenameSheet::saveRequested, this, &MainWindow::saveServerRename);
    connect(sheet, &ServerRenameSheet::closeRequested, this, &MainWindow::closeServerRenameSheet);
    const QRect geo = sheet->geometry();
    bootLog(QStringLiteral("rename-sheet: shown geo=%1,%2 %3x%4 visible=%5")
                .arg(geo.x())
                .arg(geo.y())
                .arg(geo.width())
                .arg(geo.height())
                .arg(sheet->isVisible() ? 1 : 0));
}

void MainWindow::saveServerRename(const QString& text)
{
    // The sheet closes whatever the result; a failed rename is reported by a toast and the old
    // name stays.
    renameServerFile(serverConfigPath(), text);
    closeServerRenameSheet();
}

// True only when the name really changed. A blank name, an empty path or an unchanged name ends
// without a message, and a failed write shows one.
bool MainWindow::renameServerFile(const QString& path, const QString& text)
{
    const QString name = text.trimmed();
    if (name.isEmpty() || path.isEmpty()) return false;
    QString error;
    switch (serverStore().renameServer(path, name, &error)) {
    case ServerStore::Rename::Unchanged:
        return false;
    case ServerStore::Rename::Failed:
        showToast(t("Cannot rename the server: %1", "Не удалось переименовать сервер: %1").arg(error),
                  kErrorToastMs, true);
        return false;
    case ServerStore::Rename::Renamed:
        break;
    }
    showToast(t("The server has been renamed.", "Сервер переименован."), 3500, false, true);
    return true;
}

void MainWindow::closeServerRenameSheet()
{
    bootLog(QStringLiteral("rename-sheet: close"));
    // A guarded pointer turns null if the sheet has already been destroyed together with its page,
    // so the test below is reliable. The member is cleared at once, which lets a new sheet open
    // before the old one is gone.
    QPointer<ServerRenameSheet> sheet = renameOverlay;
    renameOverlay = nullptr;
    // Deleted later and not directly, because this method can run from one of the sheet's own
    // signals, and the sheet must outlive that call.
    if (sheet) sheet->deleteLater();
}
