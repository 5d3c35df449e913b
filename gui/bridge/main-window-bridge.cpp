// The bridge's reach into the window: the state view, the settings commands,
// the server and protocol commands and the small bodies of the API, each on
// the desktop operation or rule the pages use. Commands act only on what the
// interface offers (listed servers, the client settings the page edits, the
// languages it lists) and say why through the window's toasts when they
// refuse. Built into orvo-gui (gui/app).
#include "gui/app/mainwindow.h"
#include "gui/bridge/mobile-bridge.h"
#include "gui/connection/connection-section.h"
#include "gui/monitoring/monitoring-section.h"
#include "gui/profiles/profiles-section.h"
#include "gui/provisioning/provisioning-section.h"
#include "gui/settings/settings-section.h"
#include "gui/shell/shell-section.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/toasts.h"

#include "gui/base/process-state.h"
#include "gui/base/settings-keys.h"
#include "gui/base/text-translation.h"
#include "gui/bridge/mobile-state.h"
#include "gui/connection/connection-controller.h"
#include "gui/connection/connection-settings.h"
#include "gui/profiles/backup-document.h"
#include "gui/profiles/client-settings.h"
#include "gui/profiles/hysteria-form.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/settings/dns-exceptions.h"
#include "gui/settings/dns-settings.h"
#include "gui/settings/geo-routing-choice.h"
#include "gui/settings/language-list.h"
#include "gui/settings/site-split-store.h"
#include "gui/settings/split-status.h"
#include "gui/shell/interface-logs.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>

namespace {

constexpr int kRefusalToastMs = 4500;

// The readable form for lists a user may keep as a file, in contrast to the compact texts of the
// views. An empty list still gives a valid JSON array, not an empty string.
QString indentedArray(const QStringList& list)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Indented));
}

QString notListedText()
{
    return t("This server is not in the list", "Этого сервера нет в списке");
}

// A client setting as a front end reads it: numbers as doubles, texts as they
// stand, an absent key as no value.
QVariant clientSettingValue(const QJsonValue& value)
{
    // Whole numbers come out as doubles too. A boolean, null, array or object falls through to the
    // invalid QVariant, just as an absent key does.
    if (value.isDouble()) return value.toDouble();
    if (value.isString()) return value.toString();
    return {};
}

// The field table is the one list of what may be edited, so a field added there is accepted here
// without a change. The match is exact, case included.
bool isClientSettingKey(const QString& key)
{
    for (const ClientSettingField& field : clientSettingFields()) {
        if (key == QLatin1String(field.key)) return true;
    }
    return false;
}

HysteriaForm hysteriaForm(const QVariantMap& f)
{
    const auto text = [&f](const char* key) {
        return f.value(QString::fromLatin1(key)).toString().trimmed();
    };
    HysteriaForm form;
    form.address = text("server");
    form.password = text("auth");
    form.port = text("port");
    form.sni = text("sni");
    form.obfsPassword = text("obfs");
    form.pinnedCert = text("pin");
    form.name = text("name");
    return form;
}

// Keys no page reads are stored as given; a known key of another type is not,
// a bool there would break its readers.
bool acceptsBoolean(const QString& key)
{
    // QSettings has no use for an empty key, and a trailing slash would name a group and not a
    // value.
    if (key.isEmpty() || key.endsWith(QLatin1Char('/'))) return false;
    const OrvoSettings::KeyInfo* info = OrvoSettings::findKey(key);
    // A key the table does not know has no info and passes; a known one passes when its type is
    // Bool. So a listed path or list key is refused while an unlisted name is stored.
    return !info || info->type == OrvoSettings::KeyType::Bool;
}

} // namespace

MobileBridge* MainWindow::mobileBridge() const
{
    return bridge;
}

// The window is the QObject parent as well as the target of every command, so it deletes the
// bridge and the bare pointer needs no check in the methods.
MobileBridge::MobileBridge(MainWindow* owner) : QObject(owner), window(owner)
{
    setObjectName(QStringLiteral("mobileBridge"));
    // The desktop's own announcements: the health page here; the connection
    // section's state changes come through its port.
    connect(owner, &MainWindow::mobileHealthChanged, this, &MobileBridge::mobileHealthChanged);
    // Nothing announces a change of the screen's reserved bands: a front end
    // re-reads them on this beat.
    insets = new QTimer(this);
    // The timer is a child of the bridge and runs from construction until the bridge is destroyed,
    // whether or not a front end listens.
    insets->setInterval(kInsetsIntervalMs);
    connect(insets, &QTimer::timeout, this, &MobileBridge::mobileInsetsChanged);
    insets->start();
}

// ---- the state view ------------------------------------------------------------------

QVariantMap MobileBridge::mobileState() const
{
    const ConnectionController* connection = window->connectionSection->connection;
    // Everything is copied out of the sections into a plain struct first, so mobileStateMap works
    // from values alone and needs no window. The snapshot is taken afresh on each call;
    // mobileStateChanged carries no data and tells a front end to ask again.
    MobileStateInputs in;
    in.up = window->state->tunnelConnected();
    in.disconnecting = connection->disconnecting();
    in.status = connection->status().lastStatus();
    in.serverName = window->profilesSection->serverDisplayName();
    in.serverPath = window->catalog->currentPath();
    // The profile is read from the selected server's file, while the traffic, status and
    // connection time around it come from the controller in memory.
    in.profile = window->profilesSection->configFromFile(window->profilesSection->serverConfigPath());
    in.protoLabel = window->profilesSection->activeProtocolLabel();
    in.received = connection->lastView().received;
    in.sent = connection->lastView().sent;
    in.connectedSince = connection->display().connectedSince();
    in.latency = window->connectionSection->latencySuffix();
    in.splitOn = SplitStatus::anyOn(window->connectionSection->connection->appSplit.enabled);
    in.simpleMode = OrvoUi::simpleModeOn();
    in.lang = uiLanguage;
    return mobileStateMap(in);
}

// ---- connection, import, servers -------------------------------------------------------

void MobileBridge::mobileConnect()
{
    window->connectionSection->onConnectClicked();
}

// Only the frame: no log line, no disconnecting mark, failover left as it is.
void MobileBridge::mobileDisconnect()
{
    window->ipc.deactivate();
}

void MobileBridge::mobileImportLink(const QString& s)
{
    window->profilesSection->importEntered(s);
}

void MobileBridge::mobileSwitchProtocol(const QString& id)
{
    window->profilesSection->switchProtocol(id);
}

QVariantList MobileBridge::mobileServers() const
{
    // Read once before the loop, so all rows are compared with the same selection. Each listed
    // file is then read again on every call; "active" is a plain comparison of paths, so at most
    // the rows whose path text equals the current one carry it.
    const QString current = window->catalog->currentPath();
    QVariantList list;
    for (const QString& path : window->profilesSection->serverFiles()) {
        const QJsonObject profile = window->profilesSection->configFromFile(path);
        list.append(QVariantMap{
            {QStringLiteral("path"), path},
            {QStringLiteral("name"), window->profilesSection->nameForServer(path, profile)},
            {QStringLiteral("ip"), profile.value(QLatin1String("serverIpv4AddrIn")).toString()},
            {QStringLiteral("active"), path == current},
        });
    }
    return list;
}

void MobileBridge::mobileSelectServer(const QString& path)
{
    window->profilesSection->setActiveServer(path);
}

QVariantMap MobileBridge::mobileServerCard(const QString& path) const
{
    // A field the profile lacks comes back as an empty text, so the three keys are present in the
    // map whatever the file holds.
    const QJsonObject profile = window->profilesSection->configFromFile(path);
    return {{QStringLiteral("name"), window->profilesSection->nameForServer(path, profile)},
            {QStringLiteral("ip"), profile.value(QLatin1String("serverIpv4AddrIn")).toString()},
            {QStringLiteral("user"), profile.value(QLatin1String("sshUser")).toString()}};
}

void MobileBridge::mobileRenameServer(const QString& path, const QString& name)
{
    // A blank name or an empty path ends the call without a message; an unlisted path gets a
    // toast. The name is trimmed for this test alone and is passed on as typed.
    if (name.trimmed().isEmpty() || path.isEmpty()) return;
    // The path comes from the front end, so it has to equal one in the current list before a file
    // is touched. A server removed since the front end last asked is refused here.
    if (!window->profilesSection->serverFiles().contains(path)) {
        ::showToast(window->toolkit, notListedText(), kRefusalToastMs, true, false);
        return;
    }
    window->profilesSection->renameServerFile(path, name);
}

void MobileBridge::mobileDeleteServer(const QString& path)
{
    // A connected tunnel blocks the removal of every server, not just the one in use, and this is
    // tested before the list, so an unknown path gets the connection message while connected.
    if (window->state->tunnelConnected()) {
        ::showToast(window->toolkit,
                    t("Cannot remove server during active connection",
                      "Невозможно удалить сервер во время активного подключения"),
                    5000, false, false);
        return;
    }
    if (!window->profilesSection->serverFiles().contains(path)) {
        ::showToast(window->toolkit, notListedText(), kRefusalToastMs, true, false);
        return;
    }
    window->profilesSection->removeListedServer(path);
}

void MobileBridge::mobilePickFile()
{
    window->profilesSection->pickAndImportFile(window->profilesSection->importFileFilter());
}

void MobileBridge::mobilePickQr()
{
    window->profilesSection->pickAndImportQr();
}

QVariantList MobileBridge::mobileSubscriptions() const
{
    QVariantList list;
    // An element that is no object turns into an empty one and gives a row of three empty texts,
    // so the rows match the stored array one for one.
    for (const QJsonValue& value : window->profilesSection->loadSubscriptions()) {
        const QJsonObject entry = value.toObject();
        list.append(QVariantMap{{QStringLiteral("id"), entry.value(QLatin1String("id")).toString()},
                                {QStringLiteral("name"), entry.value(QLatin1String("name")).toString()},
                                {QStringLiteral("url"), entry.value(QLatin1String("url")).toString()}});
    }
    return list;
}

void MobileBridge::mobileDeleteSubscription(const QString& id)
{
    window->profilesSection->deleteSubscription(id);
}

void MobileBridge::mobileBackupRestore(const QString& json)
{
    // The refusals run from cheapest to last: tunnel up, not a backup, files not writable. The
    // first two return before restoreBackup is reached, so they leave the settings as they were.
    if (window->state->tunnelConnected()) {
        ::showToast(window->toolkit,
                    t("Cannot restore backup settings during active connection",
                      "Невозможно восстановить настройки из резервной копии во время активного соединения"),
                    4000, false, false);
        return;
    }
    // Broken JSON, or a document whose top level is an array, gives an empty object here, so it
    // meets the same check as a well-formed file of the wrong kind and needs no parse error
    // branch.
    const QJsonObject document = QJsonDocument::fromJson(json.toUtf8()).object();
    const BackupCheck check = checkBackupDocument(document);
    if (check != BackupCheck::Valid) {
        // The check may have no text of its own for a refusal; the general sentence then stands
        // in, so the toast is not blank.
        const QString refusal = backupRefusalText(check);
        ::showToast(window->toolkit,
                    refusal.isEmpty() ? t("This is not a backup; nothing was changed",
                                          "Это не резервная копия; ничего не изменено")
                                      : refusal,
                    5000, true, false);
        return;
    }
    QString error;
    if (!window->profilesSection->restoreBackup(document, &error)) {
        // The detailed reason goes to the log, while the toast names just the servers folder.
        window->appendLog(QStringLiteral("backup restore failed: %1").arg(error));
        ::showToast(window->toolkit,
                    t("Cannot write %1", "Нельзя записать %1").arg(ServerStore::serversDir()), 5000, true,
                    false);
        return;
    }
    ::showToast(window->toolkit,
                t("Settings restored from backup file", "Настройки восстановлены из файла резервной копии"),
                4000, false, true);
    // Sent on success alone: after it a front end re-reads the state, now taken from the restored
    // settings.
    emit mobileStateChanged();
}

// ---- protocols -----------------------------------------------------------------------

QVariantList MobileBridge::mobileProtocols() const
{
    const QJsonObject profile =
        window->profilesSection->configFromFile(window->profilesSection->serverConfigPath());
    // Taken once from the selected server's profile. The loop then walks the whole catalogue, so
    // protocols that are not installed are listed as well, with "installed" false.
    const QString active = protocolOf(profile);
    QVariantList list;
    for (const ProtocolInfo& info : protoCatalogue()) {
        list.append(QVariantMap{{QStringLiteral("id"), info.id},
                                {QStringLiteral("name"), info.title},
                                {QStringLiteral("desc"), info.description},
                                {QStringLiteral("active"), info.id == active},
                                {QStringLiteral("installed"), isProtocolInstalled(profile, info.id)}});
    }
    return list;
}

// The file's protocol while a tunnel runs on it.
static bool isLiveProtocol(MainWindow* window, const QString& id)
{
    // Compares with the protocol in the selected server's file. With a tunnel up on one protocol,
    // this is true for that id and false for another, which may therefore still be cleared or
    // removed; with no tunnel it is false for every id and the file is not read.
    return window->state->tunnelConnected() &&
           protocolOf(window->profilesSection->configFromFile(window->profilesSection->serverConfigPath())) ==
               id;
}

void MobileBridge::mobileClearProtoProfile(const QString& id)
{
    if (isLiveProtocol(window, id)) {
        ::showToast(window->toolkit,
                    t("Unable to clear the profile while there is an active connection",
                      "Невозможно очистить профиль, пока есть активное подключение"),
                    kRefusalToastMs, true, false);
        return;
    }
    // The rewritten file is announced by the catalogue's refresh.
    window->profilesSection->clearProfileConfirmed(id, protoTitle(id));
}

void MobileBridge::mobileRemoveProto(const QString& id)
{
    // The same guard as for clearing: it must come first, because removeProtocolConfirmed is the
    // confirmed step and is called here without a question to the user.
    if (isLiveProtocol(window, id)) {
        ::showToast(window->toolkit,
                    t("Cannot remove the active protocol", "Нельзя удалить активный протокол"),
                    kRefusalToastMs, true, false);
        return;
    }
    window->profilesSection->removeProtocolConfirmed(id);
}

void MobileBridge::mobileInstallProtocol(const QString& id)
{
    window->provisioningSection->triggerProtocolInstall(id);
}

int MobileBridge::mobileOvpnLivePort() const
{
    // Worked out from the selected server's profile file on each call, whether or not a tunnel is
    // up.
    return defaultOvpnPort(
        window->profilesSection->configFromFile(window->profilesSection->serverConfigPath()));
}

QString MobileBridge::mobileOvpnLiveTransport() const
{
    return defaultOvpnTransport(
        window->profilesSection->configFromFile(window->profilesSection->serverConfigPath()));
}

// The install page's Install without the page: the options are checked as
// the page checks them before anything reaches the set-up run.
void MobileBridge::mobileOvpnInstall(const QString& transport, int port)
{
    // Checked before the tunnel test and before the sheet is closed, so wrong options leave the
    // interface as it was. Port 0 and 65536 fall just outside the range the message names.
    if (!isOvpnTransport(transport) || !isOvpnPort(port)) {
        ::showToast(
            window->toolkit,
            t("Choose UDP or TCP and a port from 1 to 65535", "Выберите UDP или TCP и порт от 1 до 65535"),
            kRefusalToastMs, true, false);
        return;
    }
    if (window->state->tunnelConnected()) {
        ::showToast(window->toolkit,
                    t("Cannot change the protocol while a tunnel is connected.",
                      "Невозможно изменить протокол во время активного соединения"),
                    kRefusalToastMs, true, false);
        return;
    }
    // Past this point nothing refuses any more, so an open protocol sheet is closed before the
    // set-up page is prepared.
    if (window->sheets->protoOverlay) window->sheets->closeProtoSheet();
    window->provisioningSection->selectOvpnTransport(transport);
    // A new PendingSetup for each call, so the request holds this transport and port and nothing
    // left from an earlier one.
    PendingSetup next;
    next.requestOpenVpn(transport, port);
    window->provisioningSection->prefillSetupPage(next, window->provisioningSection->currentServerProfile());
}

QVariantMap MobileBridge::mobileProtoClient() const
{
    const QJsonObject profile =
        window->profilesSection->configFromFile(window->profilesSection->serverConfigPath());
    const QJsonObject shown = clientSettingsView(profile, clientSettingsPlane(profile, QString()));
    QVariantMap values;
    for (const ClientSettingField& field : clientSettingFields()) {
        const QString key = QString::fromLatin1(field.key);
        // Every field of the table gets an entry, with an invalid value where the profile has
        // none. The front end can so tell a setting that is not there from an empty text or a
        // zero.
        values.insert(key, clientSettingValue(shown.value(key)));
    }
    return values;
}

// Only the keys the client settings page edits reach the file.
bool MobileBridge::mobileSetProtoClient(const QVariantMap& vals)
{
    // The fields are gathered first and stored in one call after the loop. One foreign key among
    // several good ones therefore refuses the whole map, and none of them is written.
    QList<QPair<QString, QString>> fields;
    for (auto it = vals.begin(); it != vals.end(); ++it) {
        if (!isClientSettingKey(it.key())) {
            ::showToast(window->toolkit,
                        t("Not a client setting: %1", "Это не настройка клиента: %1").arg(it.key()), 4000,
                        true, false);
            return false;
        }
        // All values become trimmed text, numbers included: the 5.0 that mobileProtoClient hands
        // out comes back as "5".
        fields.append({it.key(), it.value().toString().trimmed()});
    }
    return window->profilesSection->storeClientSettings(fields, QString());
}

QString MobileBridge::mobileAddHysteria(const QVariantMap& f)
{
    return window->profilesSection->addHysteriaServer(hysteriaForm(f));
}

// ---- switches and settings -----------------------------------------------------------

void MobileBridge::mobileToggleKillSwitch()
{
    window->settingsSection->toggleKillSwitch();
}

// Boolean keys of the settings table only: a bool over a path or a list
// would break the readers of that key.
void MobileBridge::mobileSetSetting(const QString& key, bool value)
{
    if (!acceptsBoolean(key)) {
        ::showToast(window->toolkit, t("Not an on/off setting: %1", "Это не переключатель: %1").arg(key),
                    4000, true, false);
        return;
    }
    QSettings().setValue(key, value);
    // Simple mode also has a value in memory, and mobileState reads it through simpleModeOn. It
    // has to be set before the signal, or a front end re-reading at once would get the old mode.
    if (key == QLatin1String("simpleMode")) OrvoUi::setSimpleModeOn(value);
    emit mobileStateChanged();
}

QVariantMap MobileBridge::mobileGeo() const
{
    return {
        {QStringLiteral("enabled"), OrvoSettings::readSetting(QStringLiteral("geoRoutingEnabled")).toBool()},
        {QStringLiteral("cats"), OrvoSettings::geoCategories()}};
}

void MobileBridge::mobileSetGeoEnabled(bool on)
{
    // The choice is stored before the split status is refreshed, and the signal comes last, so
    // whoever reacts to it finds both up to date.
    GeoRoutingChoice::setEnabled(on);
    window->settingsSection->updateSplitStatus();
    emit mobileStateChanged();
}

void MobileBridge::mobileSetGeoCategory(const QString& code, bool on)
{
    GeoRoutingChoice::setCategory(code, on);
    emit mobileStateChanged();
}

QVariantMap MobileBridge::mobileDns() const
{
    const DnsSettings::Fields fields = DnsSettings::initialFields();
    return {{QStringLiteral("primary"), fields.primary}, {QStringLiteral("secondary"), fields.secondary}};
}

void MobileBridge::mobileSetDns(const QString& primary, const QString& secondary)
{
    DnsSettings::save({primary, secondary});
    ::showToast(window->toolkit, DnsSettings::savedText(), DnsSettings::kToastMs, false, true);
}

QStringList MobileBridge::mobileKsExceptions() const
{
    return DnsExceptions::stored();
}

bool MobileBridge::mobileKsAdd(const QString& ip)
{
    const DnsExceptions::Added added = DnsExceptions::add(ip);
    // Blank and Refused are the failures. With another outcome the call answers true and announces
    // a change, so true means the address was not rejected.
    if (added == DnsExceptions::Added::Blank || added == DnsExceptions::Added::Refused) {
        ::showToast(window->toolkit, DnsExceptions::invalidText(), DnsExceptions::kToastMs, false, false);
        return false;
    }
    emit mobileStateChanged();
    return true;
}

void MobileBridge::mobileKsRemove(const QString& ip)
{
    // The signal follows in every case, also when the address was not in the list.
    DnsExceptions::remove(ip);
    emit mobileStateChanged();
}

// Every writer of the list keeps it valid, so the service never refuses a
// stored address at connect: a list with another entry changes nothing.
void MobileBridge::mobileKsSet(const QStringList& ips)
{
    // The whole list is checked before the store is touched: with one bad address among ten, the
    // other nine are not written either. An empty list passes the loop and is stored as it is.
    for (const QString& ip : ips) {
        if (!DnsExceptions::isAddress(ip)) {
            ::showToast(window->toolkit, DnsExceptions::invalidText(), DnsExceptions::kToastMs, false, false);
            return;
        }
    }
    DnsExceptions::store(ips);
    emit mobileStateChanged();
}

QString MobileBridge::mobileKsJson() const
{
    return indentedArray(DnsExceptions::stored());
}

void MobileBridge::mobileKsImportText(const QString& json, bool replace)
{
    // The caller chooses whether the imported list replaces the stored one. Every outcome but
    // Stored ends in the same message and sends no signal.
    const DnsExceptions::Import result = DnsExceptions::importText(json.toUtf8(), replace);
    if (result.outcome != DnsExceptions::Import::Outcome::Stored) {
        ::showToast(window->toolkit, DnsExceptions::noValidText(), DnsExceptions::kToastMs, false, false);
        return;
    }
    emit mobileStateChanged();
    ::showToast(window->toolkit, DnsExceptions::importedText(), DnsExceptions::kToastMs, false, true);
}

// ---- split tunnelling ----------------------------------------------------------------

QVariantMap MobileBridge::mobileSplitSites() const
{
    return {{QStringLiteral("enabled"), SiteSplitStore::enabled()},
            {QStringLiteral("mode"), SiteSplitStore::mode()},
            {QStringLiteral("sites"), readSplitSites()}};
}

static bool splitLockedWhileUp(MainWindow* window)
{
    // True means refused and already explained to the user, so a caller just returns and must not
    // show a second toast.
    if (!SplitStatus::locked(window->state->tunnelConnected())) return false;
    ::showToast(window->toolkit, SplitStatus::lockedText(), SplitStatus::kLockToastMs, true, false);
    return true;
}

bool MobileBridge::mobileSplitSetSites(bool enabled, int mode, const QStringList& sites)
{
    // Tested before the first write, so a refused call leaves the switch, the mode and the list
    // together as they were.
    if (splitLockedWhileUp(window)) return false;
    SiteSplitStore::setEnabled(enabled);
    // writeSites is given no mode, and the lists belong to the current mode, so the new mode has
    // to be stored before the list is written; the other way round the sites could land in the old
    // mode's list.
    QSettings().setValue(QStringLiteral("splitSitesMode"), mode);
    SiteSplitStore::writeSites(sites);
    window->settingsSection->updateSplitStatus();
    emit mobileStateChanged();
    return true;
}

QVariantMap MobileBridge::mobileSplitApps() const
{
    // Read from the controller's copy in memory, the one mobileSplitSetApps changes, and not from
    // the settings file.
    const OrvoSettings::AppSplitSettings* split = &window->connectionSection->connection->appSplit;
    return {{QStringLiteral("enabled"), split->enabled},
            {QStringLiteral("mode"), split->mode},
            {QStringLiteral("paths"), split->apps}};
}

bool MobileBridge::mobileSplitSetApps(bool enabled, int mode, const QStringList& paths)
{
    if (splitLockedWhileUp(window)) return false;
    // Points at the controller's own settings, so the assignments take effect there at once.
    // storeAppSplit then saves that same object, which keeps memory and the stored settings equal.
    OrvoSettings::AppSplitSettings* split = &window->connectionSection->connection->appSplit;
    split->enabled = enabled;
    // Just 1 and 2 are kept as modes: 2 stays 2, and 0, 3 or -1 become 1.
    split->mode = mode == 2 ? 2 : 1;
    split->apps = paths;
    storeAppSplit(*split);
    window->settingsSection->updateSplitStatus();
    emit mobileStateChanged();
    return true;
}

// The sites file import's rules, replacing the current mode's list.
void MobileBridge::mobileSplitImportSitesText(const QString& json)
{
    const SiteListRules::Import result = SiteSplitStore::importText(json.toUtf8(), true);
    // The result brings its own text and says whether it counts as an error, which decides both
    // the colour and how long the toast stays.
    if (result.outcome != SiteListRules::Import::Outcome::Stored) {
        ::showToast(window->toolkit, result.toast(),
                    result.toastIsError() ? SiteListRules::kErrorToastMs : SiteListRules::kToastMs,
                    result.toastIsError(), false);
        return;
    }
    window->settingsSection->updateSplitStatus();
    emit mobileStateChanged();
    QString text = t("Sites imported", "Сайты импортированы");
    // A stored import can still have something to report; its note goes on a second line under the
    // success text, in one toast.
    if (!result.toast().isEmpty()) text += QLatin1Char('\n') + result.toast();
    ::showToast(window->toolkit, text, SiteListRules::kToastMs, false, true);
}

QString MobileBridge::mobileSplitSitesJson() const
{
    return indentedArray(readSplitSites());
}

// ---- news and logs -------------------------------------------------------------------

void MobileBridge::mobileNewsMarkAll()
{
    // The feed is changed first, since the badge and the unread dot are redrawn from it. The
    // signal comes last, when mobileNewsUnread gives the new count.
    window->settingsSection->newsFeed->markAllRead();
    window->settingsSection->updateNewsBadge();
    window->settingsSection->showNewsUnreadDot();
    emit mobileNewsChanged();
}

// As a click on the item's card: its read flag, saved when it changes.
void MobileBridge::mobileNewsRead(int i)
{
    // The index counts in the feed's present items: with three of them 0 to 2 are valid. One left
    // over from a longer list is ignored without a message.
    if (i < 0 || i >= window->settingsSection->newsFeed->items().size()) return;
    window->settingsSection->newsFeed->open(i);
    emit mobileNewsChanged();
}

int MobileBridge::mobileNewsUnread()
{
    return window->settingsSection->newsFeed->unreadCount();
}

bool MobileBridge::mobileLoggingEnabled()
{
    return OrvoSettings::readSetting(QStringLiteral("loggingEnabled")).toBool();
}

void MobileBridge::mobileSetLoggingEnabled(bool on)
{
    // Goes through the shell section instead of writing the key here, so the switch does what it
    // does on the desktop.
    window->shellSection->setLoggingEnabled(on);
    emit mobileStateChanged();
}

double MobileBridge::mobileLogPos()
{
    QFile file(appLogPath());
    // A file that cannot be opened counts as size 0, so a first tail starts at its beginning. A
    // double holds whole byte counts exactly up to 2^53.
    return file.open(QIODevice::ReadOnly) ? double(file.size()) : 0;
}

void MobileBridge::mobileLogClear()
{
    window->shellSection->clearLogs();
    emit mobileStateChanged();
}

void MobileBridge::mobileLogSaveAll()
{
    window->shellSection->saveAllLogs();
}

// ---- health probes, the application ---------------------------------------------------

void MobileBridge::mobileHealthProbe()
{
    window->monitoringSection->probeServices();
}

void MobileBridge::mobileHealthReset()
{
    window->monitoringSection->resetHealthBaseline();
}

void MobileBridge::mobileCloseApp()
{
    window->shellSection->realQuit();
}

// Only a language the language page lists: the code names a translation file.
void MobileBridge::mobileSetLanguage(const QString& code)
{
    for (const LanguageRow& row : LanguageList::rows(QCoreApplication::applicationDirPath(), uiLanguage)) {
        // Returning on the match ends the call, so the toast below is reached when no row has this
        // exact code.
        if (row.code == code) return window->shellSection->pickLanguage(code);
    }
    ::showToast(window->toolkit, t("Unknown language: %1", "Неизвестный язык: %1").arg(code), 4000, true,
                false);
}
