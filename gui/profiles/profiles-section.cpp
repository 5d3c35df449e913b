// Server profiles' section: its page table, the server files and the list
// as the pages use them, the servers page, the Hysteria 2 form, the plans and
// the rename sheet. Import: profiles-section-import.cpp; protocols:
// profiles-section-protocols.cpp; subscriptions and backups:
// profiles-section-subscriptions.cpp.
#include "gui/profiles/profiles-section.h"

#include "gui/base/interface-state.h"
#include "gui/base/ipc-client.h"
#include "gui/base/process-state.h"
#include "gui/base/text-translation.h"
#include "gui/profiles/hysteria-form.h"
#include "gui/profiles/pages/hysteria-page.h"
#include "gui/profiles/pages/plans-page.h"
#include "gui/profiles/pages/server-rename-sheet.h"
#include "gui/profiles/pages/servers-page.h"
#include "gui/profiles/server-list-rows.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/ready-sheets.h"
#include "gui/widgets/sheet-card.h"
#include "gui/widgets/toasts.h"

using P = OrvoUi::PageId;

namespace {

constexpr int kErrorToastMs = 4500;

} // namespace

ProfilesSection::ProfilesSection(const SectionContext& context, Ports ports, QObject* parent)
    : QObject(parent), context(context), ports(std::move(ports))
{
    connect(this->ports.catalog, &ServerCatalog::changed, this, &ProfilesSection::onServersChanged);
}

QList<PageEntry> ProfilesSection::pages()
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

// ---- the frame's toasts and sheets ----------------------------------------------

void ProfilesSection::showToast(const QString& text, int durationMs, bool error, bool accent)
{
    ::showToast(*context.toolkit, text, durationMs, error, accent);
}

void ProfilesSection::showQuestion(const QString& text, int timeoutMs, std::function<void()> onYes,
                                   std::function<void()> onNo)
{
    ::showQuestion(*context.toolkit, text, timeoutMs, std::move(onYes), std::move(onNo));
}

void ProfilesSection::openQuestionSheet(const QString& title, const QString& text, const QString& okLabel,
                                        const QString& cancelLabel, std::function<void()> onOk,
                                        bool destructive, bool singleButton)
{
    ::openQuestionSheet(*context.sheets, title, text, okLabel, cancelLabel, std::move(onOk), destructive,
                        singleButton);
}

void ProfilesSection::bootLog(const QString& text)
{
    if (ports.bootLog) ports.bootLog(text);
}

// ---- server files and the list ------------------------------------------------

ServerStore& ProfilesSection::serverStore()
{
    return *ports.servers;
}

QJsonObject ProfilesSection::configFromFile(const QString& path)
{
    return ports.servers->profile(path);
}

// The servers page and the list's listeners, once per change; a change
// made while refreshing runs them again afterwards.
void ProfilesSection::onServersChanged(ServerCatalog::Changes what)
{
    serversPending |= what;
    if (serversRefreshing) return;
    serversRefreshing = true;
    while (serversPending) {
        serversPending = {};
        refreshServersPage();
        emit serverListChanged();
    }
    serversRefreshing = false;
}

QString ProfilesSection::writeServerFile(const QJsonObject& profile)
{
    return serverStore().writeServerFile(profile);
}

QString ProfilesSection::serverConfigPath()
{
    const QString shown = ports.servers->serverConfigPath();
    // The session follows the file every page shows, so removal, protocol
    // changes, client settings and renaming all touch that same file.
    if (!shown.isEmpty()) ports.catalog->follow(shown);
    return shown;
}

QStringList ProfilesSection::serverFiles()
{
    return serverStore().serverFiles();
}

QString ProfilesSection::serverDisplayName()
{
    const QString path = serverConfigPath();
    return nameForServer(path, configFromFile(path));
}

void ProfilesSection::saveServerList(const QStringList& paths)
{
    serverStore().saveServerList(paths);
}

void ProfilesSection::addToServerList(const QString& path)
{
    serverStore().addToServerList(path);
}

void ProfilesSection::setActiveServer(const QString& path)
{
    selectServer(path, true);
}

void ProfilesSection::moveCurrentServer(const QString& path)
{
    selectServer(path, false);
}

void ProfilesSection::selectServer(const QString& path, bool endTunnel)
{
    const bool tunnelUp = context.state->tunnelConnected();
    ServerCatalog::Batch batch(ports.catalog);
    if (ports.servers->setActiveServer(path) != ServerStore::Selection::Changed) return;
    // The new server is not connected on its own: a running tunnel ends.
    if (tunnelUp && endTunnel) requestDeactivate();
}

QString ProfilesSection::nameForServer(const QString& path, const QJsonObject& profile)
{
    return serverStore().nameForServer(path, profile);
}

QSet<int> ProfilesSection::usedServerNumbers()
{
    return serverStore().usedServerNumbers();
}

int ProfilesSection::firstFreeServerNumber()
{
    return serverStore().firstFreeServerNumber();
}

QString ProfilesSection::fallbackServerName(const QString& path)
{
    return serverStore().fallbackServerName(path);
}

int ProfilesSection::serverPreferenceKey(const QString& path)
{
    return serverStore().serverPreferenceKey(path, ports.serverLatencies());
}

bool ProfilesSection::serverWentDark(const QString& path)
{
    return serverStore().serverWentDark(path, ports.currentProbe());
}

void ProfilesSection::requestDeactivate()
{
    context.ipc->deactivate();
    emit deactivateRequested();
}

// ---- the servers page -------------------------------------------------------------------

QWidget* ProfilesSection::buildServersPage()
{
    auto* page = new ServersPage(*context.toolkit);
    serversPage = page;
    connect(page, &ServersPage::serverClicked, this, [this](const QString& path) {
        setActiveServer(path);
        context.showPage(P::ServerCard, true);
    });
    refreshServersPage();
    return page;
}

void ProfilesSection::shownServersPage()
{
    refreshServersPage();
    ports.probeServersLatency();
}

void ProfilesSection::refreshServersPage()
{
    if (!serversPage) return;
    const QString current = serverConfigPath();
    serversPage->setRows(serverListRows(serverStore(), ports.serverLatencies(), current));
}

void ProfilesSection::showServerLatencies(const QHash<QString, int>& latencies)
{
    if (serversPage) serversPage->setLatencies(latencies);
}

void ProfilesSection::showServerLatency(const QString& path, int ms)
{
    if (serversPage) serversPage->setLatency(path, ms);
}

QPixmap ProfilesSection::makeBadge(int icon, const QColor& colour)
{
    return makeServerBadge(icon, colour);
}

bool ProfilesSection::serverOrderLess(const QString& a, const QString& b)
{
    return ::serverOrderLess(serverStore(), ports.serverLatencies(), a, b);
}

void ProfilesSection::onDeleteServerClicked()
{
    if (context.state->tunnelConnected()) {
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

void ProfilesSection::deleteCurrentServer()
{
    bootLog(QStringLiteral("ipc send: deactivate (remove server)"));
    requestDeactivate();
    // The file the card shows, whatever a stale member said.
    if (!removeListedServer(serverConfigPath())) return;
    if (!ports.servers->serverFiles().isEmpty())
        context.showPage(P::Servers, false);
    else
        context.showPage(OrvoUi::simpleModeOn() ? P::AddConnection : P::Home, false);
}

bool ProfilesSection::removeListedServer(const QString& path)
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

void ProfilesSection::serverCardSubtitle()
{
    ports.showCardSubtitle(serverCardSubtitleText(configFromFile(serverConfigPath())) +
                           ports.latencySuffix());
}

// ---- Hysteria 2 form and plans ----------------------------------------------------------------

QWidget* ProfilesSection::buildHysteriaPage()
{
    auto* page = new HysteriaPage(*context.toolkit);
    connect(page, &HysteriaPage::addRequested, this, &ProfilesSection::onAddHysteriaClicked);
    return page;
}

void ProfilesSection::onAddHysteriaClicked(const HysteriaForm& form)
{
    if (!addHysteriaServer(form).isEmpty()) context.showPage(P::ServerCard, true);
}

QString ProfilesSection::addHysteriaServer(const HysteriaForm& form)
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
    setActiveServer(path);
    return path;
}

QWidget* ProfilesSection::buildOrvoPlansPage()
{
    auto* page = new PlansPage(*context.toolkit);
    connect(page, &PlansPage::owgHintRequested, this, &ProfilesSection::showOwgPlanHint);
    connect(page, &PlansPage::vlessHintRequested, this, &ProfilesSection::showVlessPlanHint);
    return page;
}

void ProfilesSection::showOwgPlanHint()
{
    showToast(t("OWG is already set up on your server. Import the config or the key to connect.",
                "OWG уже настроен на вашем сервере. Импортируйте конфиг или ключ, чтобы подключиться."),
              5000);
}

void ProfilesSection::showVlessPlanHint()
{
    showToast(t("Import a vless:// key via the field above or a settings file to use VLESS.",
                "Импортируйте ключ vless:// через поле выше или файл настроек, чтобы использовать VLESS."),
              5000);
}

// ---- the rename sheet ------------------------------------------------------------------------

void ProfilesSection::openServerRenameSheet(QWidget* cardPage)
{
    if (!cardPage) return;
    bootLog(QStringLiteral("rename-sheet: clicked, pageH=%1").arg(cardPage->height()));
    if (renameOverlay) return;
    auto* sheet = new ServerRenameSheet(cardPage, serverDisplayName());
    renameOverlay = sheet;
    connect(sheet, &ServerRenameSheet::saveRequested, this, &ProfilesSection::saveServerRename);
    connect(sheet, &ServerRenameSheet::closeRequested, this, &ProfilesSection::closeServerRenameSheet);
    const QRect geo = sheet->geometry();
    bootLog(QStringLiteral("rename-sheet: shown geo=%1,%2 %3x%4 visible=%5")
                .arg(geo.x())
                .arg(geo.y())
                .arg(geo.width())
                .arg(geo.height())
                .arg(sheet->isVisible() ? 1 : 0));
}

void ProfilesSection::saveServerRename(const QString& text)
{
    renameServerFile(serverConfigPath(), text);
    closeServerRenameSheet();
}

bool ProfilesSection::renameServerFile(const QString& path, const QString& text)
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

void ProfilesSection::closeServerRenameSheet()
{
    bootLog(QStringLiteral("rename-sheet: close"));
    QPointer<ServerRenameSheet> sheet = renameOverlay;
    renameOverlay = nullptr;
    if (sheet) sheet->deleteLater();
}
