// Server profiles' part of the window: the pages of gui/profiles/pages
// (add connection, servers, protocols, protocol and client settings,
// Hysteria 2 form, plans, subscriptions, backup, the rename sheet) and what
// they ask of the store: import, removal, renaming, protocol switches,
// subscriptions and backups. The servers are the window's one catalogue and
// store, handed in through the ports; what this section shows follows the
// catalogue's change signal.
#pragma once

#include "gui/profiles/backup-restore.h"
#include "gui/profiles/import-pipeline.h"
#include "gui/profiles/server-catalog.h"
#include "gui/profiles/server-store.h"
#include "gui/profiles/subscription-list-rows.h"
#include "gui/widgets/page-entry.h"
#include "gui/widgets/section-context.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class AddConnectionPage;
class BackupPage;
class ProtoClientPage;
class ProtocolPage;
class ProtocolSettingsPage;
class QNetworkAccessManager;
class QSettings;
class QWidget;
class ServerRenameSheet;
class ServersPage;
class SubscriptionManager;
class SubscriptionsPage;
struct HysteriaForm;

// What the profiles section needs of the frame's shared model and of the
// other subsystems (a struct of its own, so the window can name it).
struct ProfilesPorts
{
    // The window's one catalogue, store and settings; not owned.
    ServerCatalog* catalog = nullptr;
    ServerStore* servers = nullptr;
    QSettings* settings = nullptr;
    // The start-up log.
    std::function<void(const QString& text)> bootLog;
    // Monitoring: the all-servers probe's results (path -> ms), the
    // current server's probe, and a new run over every server.
    std::function<QHash<QString, int>()> serverLatencies;
    std::function<CurrentServerProbe()> currentProbe;
    std::function<void()> probeServersLatency;
    // Connection: the current server's latency text, the home page's protocol label.
    std::function<QString()> latencySuffix;
    std::function<void(const QString& title)> showHomeProtocol;
    // Provisioning: installs and removals of protocols, page 18, the server card's subtitle.
    std::function<void(const QString& id)> triggerProtocolInstall;
    std::function<void(const QString& id)> requestProtocolRemoval;
    std::function<void()> openOvpnInstallPage;
    std::function<void(const QString& text)> showCardSubtitle;
    // Settings and shell: the information sheet, the website, autostart,
    // the rules a restore checks settings by, the network, the save dialog.
    std::function<void()> showInfoSheet;
    std::function<void()> openWebsite;
    std::function<void(bool on)> setAutostart;
    std::function<BackupRestore::SettingCheck()> restoredSettingRules;
    std::function<QNetworkAccessManager*()> networkManager;
    std::function<QString(const QString& caption, const QString& proposed, const QString& filter)>
        askSaveFileName;
};

class ProfilesSection : public QObject
{
    Q_OBJECT
public:
    using Ports = ProfilesPorts;

    ProfilesSection(const SectionContext& context, Ports ports, QObject* parent);

    QList<PageEntry> pages();
    QWidget* buildConfigPage();
    QWidget* buildServersPage();
    QWidget* buildOrvoPlansPage();
    QWidget* buildProtocolPage();
    QWidget* buildProtoSettingsPage();
    QWidget* buildProtoClientPage();
    QWidget* buildHysteriaPage();
    void shownServersPage(); // refresh, then probe every server's latency

    // Server files and the list.
    ServerStore& serverStore();
    QJsonObject configFromFile(const QString& path); // the catalogue's cached profile
    QString writeServerFile(const QJsonObject& profile);
    QString serverConfigPath();
    QStringList serverFiles();
    QString serverDisplayName();
    void saveServerList(const QStringList& paths);
    void addToServerList(const QString& path);
    void setActiveServer(const QString& path);
    // Moves the current-server pointer like setActiveServer, but a running
    // tunnel is left as it is (a refresh replaced the current server's file).
    void moveCurrentServer(const QString& path);
    QString nameForServer(const QString& path, const QJsonObject& profile);
    QSet<int> usedServerNumbers();
    int firstFreeServerNumber();
    QString fallbackServerName(const QString& path);
    int serverPreferenceKey(const QString& path);
    bool serverWentDark(const QString& path);
    // Sends `deactivate` through the service link, then tells whoever listens.
    void requestDeactivate();

    // Import: links, files, QR pictures, and their errors.
    void importLink(const QString& text, InputOrigin origin = InputOrigin::UserTyped);
    void onImportClicked();
    // The add page's import with `text` in its key field (the bridge's import).
    void importEntered(const QString& text);
    void pickAndImportFile(const QString& filter);
    QString importFileFilter() const;
    void pickAndImportQr();
    void showImportError(const QString& text, bool maybeLink);
    // The open-file dialog (caption, filter) -> path; tests put their own in.
    std::function<QString(const QString&, const QString&)> pickOpenFile;

    // The add-connection page.
    void layoutKeyField();
    void onPasteKeyClicked();
    void onClearKeyClicked();
    void onKeyTextChanged(const QString& text);

    // The servers page, removal and the card's subtitle.
    void refreshServersPage();
    // The all-servers probe's results, taken by the rows in place.
    void showServerLatencies(const QHash<QString, int>& latencies);
    // One server's result while a probe run goes on.
    void showServerLatency(const QString& path, int ms);
    QPixmap makeBadge(int icon, const QColor& colour);
    bool serverOrderLess(const QString& a, const QString& b);
    void onDeleteServerClicked();
    void deleteCurrentServer();
    // Removes one listed server file; the current server stays unless it was
    // the one removed. Toasts the outcome ("Server deleted" only when it
    // happened); true when the file went.
    bool removeListedServer(const QString& path);
    void serverCardSubtitle();

    // Protocols of the current server.
    bool isProtocolInstalled(const QJsonObject& profile, const QString& id) const;
    bool protoUsable(const QString& id);
    QString activeProtocolLabel();
    void switchProtocol(const QString& id);
    void clearProtoProfile(const QString& id);
    void sweepProtocol(const QString& id);
    void refreshProtocolPage();
    void openProtoSheet();
    void refreshProtoSettingsPage();
    void confirmClearProfile(const QString& id, const QString& title);
    void clearProfileConfirmed(const QString& id, const QString& title);
    void confirmRemoveProtocol(const QString& id, const QString& title);
    void removeProtocolConfirmed(const QString& id);
    // The protocol pages 20 and 23 show (the server card sets it).
    QString protoSettingsId;
    void fillProtoClientFields();
    void saveProtoClient();
    // The client settings (key, text) into the current server file, checked
    // and stored as the page's Save does, with its toasts; true when written.
    bool storeClientSettings(const QList<QPair<QString, QString>>& values, const QString& openedFor);

    // Hysteria 2 form, plans, rename sheet.
    void onAddHysteriaClicked(const HysteriaForm& form);
    // Writes, lists and makes current the form's server, with the form's
    // toasts; the new file's path, or empty when refused or not written.
    QString addHysteriaServer(const HysteriaForm& form);
    void showOwgPlanHint();
    void showVlessPlanHint();
    void openServerRenameSheet(QWidget* cardPage);
    void saveServerRename(const QString& text);
    // Renames the server file at `path` (the name trimmed), with the sheet's
    // toasts; false when nothing was written.
    bool renameServerFile(const QString& path, const QString& text);
    void closeServerRenameSheet();
    // The open rename sheet; it places itself at its page's bottom.
    QPointer<ServerRenameSheet> renameOverlay;

    // Subscriptions and backups: profiles-section-subscriptions.cpp.
    QWidget* buildSubscriptionsPage();
    QWidget* buildBackupPage();
    // Made on first use, on the window's network manager and its store.
    SubscriptionManager* subscriptionManager();
    // Starts one fetch (the add page's http(s) text, the page's Add and Update).
    void importSubscription(const QString& url, const QString& name);
    QJsonArray loadSubscriptions();
    void refreshSubscriptionsList();
    void checkSubscriptionExpiry();
    void updateSubscriptions();
    void deleteSubscription(const QString& id);
    void onStartupSubscriptionCheck();
    void onSubscriptionTimer();
    // The check 4 s after start and the refresh every 6 hours.
    void startSubscriptionTimers();
    void onAddSubscriptionClicked();
    void onUpdateSubscriptionClicked(const QString& url, const QString& name);
    void onDeleteSubscriptionClicked(const QString& id, const QString& name);
    QJsonObject buildBackupJson();
    // Restores a backup document (checked as the page's restore checks a
    // file); no toast, no page change.
    bool restoreBackup(const QJsonObject& document, QString* error);
    // The warning sheet, then the save dialog and the file (mode 0600).
    void onMakeBackupClicked();
    void saveBackup();
    // The open dialog and the question, then restoreBackupFrom.
    void onRestoreBackupClicked();
    void restoreBackupFrom(const QString& path);

    QPointer<SubscriptionsPage> subscriptionsPage;
    QPointer<BackupPage> backupPage;
    QPointer<AddConnectionPage> addPage;
    QPointer<ServersPage> serversPage;
    QPointer<ProtocolPage> protocolPage;
    QPointer<ProtocolSettingsPage> protoSettingsPage;
    QPointer<ProtoClientPage> protoClientPage;

signals:
    void deactivateRequested();
    // The names or the list of servers changed.
    void serverListChanged();

private:
    void selectServer(const QString& path, bool endTunnel);
    void onServersChanged(ServerCatalog::Changes what);
    void showSubscriptionFetches();
    void confirmSingleProfile(const QJsonObject& profile);
    void applySingleProfile(const QJsonObject& profile);
    void finishRestore();
    void showRestoreNotices(const QStringList& notices);
    // The toolkit's toasts and sheets on the frame.
    void showToast(const QString& text, int durationMs, bool error = false, bool accent = false);
    void showQuestion(const QString& text, int timeoutMs, std::function<void()> onYes,
                      std::function<void()> onNo);
    void openQuestionSheet(const QString& title, const QString& text, const QString& okLabel,
                           const QString& cancelLabel, std::function<void()> onOk, bool destructive = false,
                           bool singleButton = false);
    void bootLog(const QString& text);

    SectionContext context;
    Ports ports;
    ServerCatalog::Changes serversPending;
    bool serversRefreshing = false;
    SubscriptionFetches subscriptionFetches;
    QPointer<SubscriptionManager> subscriptions;
};
