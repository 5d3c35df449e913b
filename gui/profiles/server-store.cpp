#include "gui/profiles/server-store.h"

#include "gui/base/text-translation.h"
#include "gui/profiles/import-pipeline.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/profiles/protocol-planes.h"
#include "gui/profiles/server-seal.h"
#include "platform/file-access.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr int kNoResultWeight = 500000;
constexpr int kRecentWeight = 1000000;
constexpr int kStaleWeight = 2000000;
constexpr qint64 kRecentSeconds = 2592000; // 30 days
constexpr qint64 kDarkWindowMs = 120000;

bool fileExists(const QString& path)
{
    // One stat(2): the lists ask this of every server file on each change.
    return !path.isEmpty() && OrvoPlatform::FileAccess::stamp(path).exists;
}

QString profileHost(const QJsonObject& profile)
{
    const QString xray = profile.value(QLatin1String("xrayServerAddress")).toString();
    return xray.isEmpty() ? profile.value(QLatin1String("serverIpv4AddrIn")).toString() : xray;
}

// The number in a name made from the template, or 0.
int numberInName(const QString& name, const QString& prefix, const QString& suffix)
{
    if (name.length() < prefix.length() + suffix.length() || !name.startsWith(prefix) ||
        !name.endsWith(suffix))
        return 0;
    bool ok = false;
    const int n = name.mid(prefix.length(), name.length() - prefix.length() - suffix.length()).toInt(&ok, 10);
    return ok && n > 0 ? n : 0;
}

} // namespace

QString explicitServerName(const QJsonObject& profile)
{
    const QString name = profile.value(QLatin1String("serverName")).toString();
    if (name == profile.value(QLatin1String("serverIpv4AddrIn")).toString()) return {};
    return name;
}

QString serverNameTemplate()
{
    return t("Server %1", "Сервер %1");
}

void nameImportedProfile(QJsonObject& profile, int number)
{
    const QString name = profile.value(QLatin1String("serverName")).toString();
    const QString address = profile.value(QLatin1String("serverIpv4AddrIn")).toString();
    if (!address.isEmpty() && (name.isEmpty() || name == address))
        profile.insert(QStringLiteral("serverName"), serverNameTemplate().arg(number));
}

ServerStore::ServerStore(ServerCatalog* catalog) : catalog_(catalog), settings_(catalog->settings()) {}

ServerStore::ServerStore(QSettings* settings)
    : ownCatalog_(std::make_unique<ServerCatalog>(settings)), catalog_(ownCatalog_.get()), settings_(settings)
{
}

ServerStore::~ServerStore() = default;

QString ServerStore::serversDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/servers");
}

QJsonObject ServerStore::configFromFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(unsealServerBytes(file.readAll())).object();
}

bool ServerStore::writeProfileTo(const QString& path, const QJsonObject& profile, QString* error)
{
    QByteArray sealed;
    if (!sealServerBytes(QJsonDocument(profile).toJson(QJsonDocument::Indented), &sealed, error))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(sealed) != sealed.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString ServerStore::writeServerFile(const QJsonObject& profile, QString* error)
{
    QString ignored;
    QString* why = error ? error : &ignored;
    const QString dir = serversDir();
    if (!QDir().mkpath(dir)) {
        *why = QStringLiteral("cannot create %1").arg(dir);
        return {};
    }
    const QString stem =
        dir + QStringLiteral("/server-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    QString path = stem + QStringLiteral(".json");
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".json");
    return writeProfileTo(path, profile, why) ? path : QString();
}

QStringList ServerStore::listSetting() const
{
    return catalog_->listed();
}

QString ServerStore::serverConfigPath() const
{
    if (fileExists(currentPath())) return currentPath();
    const QString last = catalog_->lastConfig();
    if (fileExists(last)) return last;
    for (const QString& path : listSetting()) {
        if (fileExists(path)) return path;
    }
    return {};
}

QStringList ServerStore::listedOrCurrent() const
{
    const QStringList list = listSetting();
    if (list.isEmpty() && fileExists(currentPath())) return {currentPath()};
    return list;
}

QStringList ServerStore::serverFiles() const
{
    QStringList existing;
    for (const QString& path : listedOrCurrent()) {
        if (fileExists(path)) existing << path;
    }
    return existing;
}

QStringList ServerStore::serverFiles(QList<ServerSummary>* summaries) const
{
    const QStringList list = listedOrCurrent();
    QStringList existing;
    existing.reserve(list.size());
    summaries->reserve(summaries->size() + list.size());
    for (const QString& path : list) {
        bool exists = false;
        ServerSummary summary = catalog_->summary(path, &exists);
        if (!exists) continue;
        existing << path;
        *summaries << std::move(summary);
    }
    return existing;
}

QString ServerStore::serverDisplayName() const
{
    const QString path = serverConfigPath();
    return nameForServer(path, profile(path));
}

void ServerStore::saveServerList(const QStringList& paths)
{
    catalog_->setList(paths);
}

void ServerStore::addToServerList(const QString& path)
{
    if (!fileExists(path)) return;
    QStringList list = listSetting();
    if (!list.contains(path)) list << path;
    saveServerList(list);
}

ServerStore::Selection ServerStore::setActiveServer(const QString& path)
{
    if (!fileExists(path)) return Selection::Missing;
    const bool same = path == currentPath();
    catalog_->setCurrent(path);
    return same ? Selection::Unchanged : Selection::Changed;
}

void ServerStore::chooseStartupServer()
{
    const QString last = catalog_->lastConfig();
    if (fileExists(last))
        catalog_->follow(last);
    else if (fileExists(defaultPath()))
        catalog_->setCurrent(defaultPath());
    addToServerList(currentPath());
}

QString ServerStore::nameForServer(const QString& path, const QJsonObject& profile) const
{
    const QString name = explicitServerName(profile);
    if (!name.isEmpty()) return name;
    if (profile.value(QLatin1String("serverIpv4AddrIn")).toString().isEmpty()) return QStringLiteral("ORVO");
    return fallbackServerName(path);
}

QHash<QString, QString> ServerStore::fallbackServerNames(const QStringList& files,
                                                         const QStringList& ownNames)
{
    const QString templ = serverNameTemplate();
    const qsizetype at = templ.indexOf(QLatin1String("%1"));
    const QString prefix = templ.left(at);
    const QString suffix = templ.mid(at + 2);
    QSet<int> used;
    QStringList unnamed;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString name = ownNames.value(i);
        if (name.isEmpty())
            unnamed << files.at(i);
        else if (const int n = numberInName(name, prefix, suffix))
            used.insert(n);
    }
    QHash<QString, QString> names;
    names.reserve(unnamed.size());
    int n = 1;
    for (const QString& path : std::as_const(unnamed)) {
        while (used.contains(n))
            ++n;
        names.insert(path, templ.arg(n++));
    }
    return names;
}

QSet<int> ServerStore::usedServerNumbers() const
{
    const QString templ = serverNameTemplate();
    const qsizetype at = templ.indexOf(QLatin1String("%1"));
    const QString prefix = templ.left(at);
    const QString suffix = templ.mid(at + 2);
    QSet<int> used;
    for (const QString& path : serverFiles()) {
        if (const int n = numberInName(explicitServerName(profile(path)), prefix, suffix)) used.insert(n);
    }
    return used;
}

int ServerStore::firstFreeServerNumber() const
{
    const QSet<int> used = usedServerNumbers();
    int n = 1;
    while (used.contains(n))
        ++n;
    return n;
}

QString ServerStore::fallbackServerName(const QString& path) const
{
    const QSet<int> used = usedServerNumbers();
    int n = 1;
    for (const QString& file : serverFiles()) {
        if (!explicitServerName(profile(file)).isEmpty()) continue;
        while (used.contains(n))
            ++n;
        if (file == path) break;
        ++n;
    }
    while (used.contains(n))
        ++n;
    return serverNameTemplate().arg(n);
}

int ServerStore::serverPreferenceKey(const QString& path, const QHash<QString, int>& latencies) const
{
    const auto it = latencies.constFind(path);
    if (it == latencies.constEnd() || it.value() == -2) return kNoResultWeight;
    if (it.value() >= 0) return it.value();
    const qint64 last = settings_->value(QStringLiteral("lastConnected/") + path).toLongLong();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return last > 0 && now - last < kRecentSeconds ? kRecentWeight : kStaleWeight;
}

bool ServerStore::serverWentDark(const QString& path, const CurrentServerProbe& probe) const
{
    const QString host = profileHost(profile(path));
    if (host.isEmpty() || host != probe.host || probe.latency >= 0 || !probe.lastSuccess.isValid())
        return false;
    return probe.lastSuccess.msecsTo(QDateTime::currentDateTime()) < kDarkWindowMs;
}

QString ServerStore::storeImported(QJsonObject profile, bool tunnelUp, QString* error)
{
    nameImportedProfile(profile, firstFreeServerNumber());
    const QString path = writeServerFile(profile, error);
    if (path.isEmpty()) return {};
    ServerCatalog::Batch batch(catalog_);
    if (!tunnelUp) catalog_->setCurrent(path);
    addToServerList(path);
    return path;
}

// The file the pages show, else the one held, else the default file; the
// session follows it.
QString ServerStore::activeServerFile()
{
    const QString shown = serverConfigPath();
    if (!shown.isEmpty())
        catalog_->follow(shown);
    else if (currentPath().isEmpty())
        catalog_->follow(defaultPath());
    return currentPath();
}

bool ServerStore::rewrite(const QString& path, const QJsonObject& profile, QString* error)
{
    const bool written = writeProfileTo(path, profile, error);
    catalog_->profileWritten(path);
    return written;
}

bool ServerStore::protoUsable(const QString& id) const
{
    return isProtocolInstalled(profile(serverConfigPath()), id);
}

QString ServerStore::activeProtocolLabel(bool simpleMode) const
{
    if (simpleMode) return t("Auto", "Авто");
    const QJsonObject current = profile(serverConfigPath());
    const QString id = protocolOf(current);
    return id == QLatin1String("xray") ? xrayDisplayName(current) : protoTitle(id);
}

bool ServerStore::clearProtoProfile(const QString& id)
{
    const QString path = activeServerFile();
    QJsonObject edited = profile(path);
    if (edited.isEmpty()) return false;
    dropProtoProfile(edited, id);
    applySuccessor(edited, id);
    QString error;
    return rewrite(path, edited, &error);
}

bool ServerStore::sweepProtocol(const QString& id)
{
    const QString path = activeServerFile();
    QJsonObject edited = profile(path);
    if (edited.isEmpty()) return false;
    dropProtoKeys(edited, id);
    applySuccessor(edited, id);
    QString error;
    return rewrite(path, edited, &error);
}

ServerStore::SwitchResult ServerStore::switchProtocol(const QString& id)
{
    const QString path = activeServerFile();
    QJsonObject edited = profile(path);
    if (edited.isEmpty()) return SwitchResult::NeedsInstall; // nothing to switch on; never written back empty
    QString error;
    const SwitchStep step = prepareSwitch(edited, id, protoUsable(id));
    if (step == SwitchStep::NeedsInstall) return SwitchResult::NeedsInstall;
    if (step == SwitchStep::StaleMarker) {
        rewrite(path, edited, &error);
        return SwitchResult::StaleMarker;
    }
    if (protocolOf(profile(serverConfigPath())) == id) {
        rewrite(path, edited, &error);
        return SwitchResult::AlreadyActive;
    }
    setActiveProtocol(edited, id);
    return rewrite(path, edited, &error) ? SwitchResult::Switched : SwitchResult::WriteFailed;
}

bool ServerStore::removeServer(const QString& path, QString* error)
{
    QFile file(path);
    if (!path.isEmpty() && !file.remove()) {
        if (error) *error = file.errorString();
        return false;
    }
    ServerCatalog::Batch batch(catalog_);
    QStringList list = serverFiles();
    list.removeAll(path);
    saveServerList(list);
    // Another server than the current one went: the current one stays.
    const QString current = currentPath();
    if (!current.isEmpty() && current != path && list.contains(current)) return true;
    if (list.isEmpty())
        catalog_->clearCurrent();
    else
        catalog_->setCurrent(list.first());
    return true;
}

ServerStore::Rename ServerStore::renameServer(const QString& path, const QString& name, QString* error)
{
    QString ignored;
    QString* why = error ? error : &ignored;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        *why = QStringLiteral("no server file");
        return Rename::Failed;
    }
    QJsonObject edited = profile(path);
    if (edited.isEmpty()) {
        // An unreadable file is never replaced by a profile holding the name alone.
        *why = QStringLiteral("cannot read %1").arg(path);
        return Rename::Failed;
    }
    if (edited.value(QLatin1String("serverName")).toString() == name) return Rename::Unchanged;
    edited.insert(QStringLiteral("serverName"), name);
    return rewrite(path, edited, why) ? Rename::Renamed : Rename::Failed;
}
