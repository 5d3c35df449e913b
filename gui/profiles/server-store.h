// The operations on the user's servers: one connection profile per sealed
// server file. The list, the current server and the profiles' cache belong
// to the ServerCatalog the store works on.
#pragma once

#include "gui/profiles/server-catalog.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

// What the current-server latency probe last saw.
struct CurrentServerProbe
{
    QString host;
    int latency = -1;      // ms; negative after a failure
    QDateTime lastSuccess; // invalid until a probe of `host` succeeded
};

class ServerStore
{
public:
    enum class Selection
    {
        Missing,   // no file there: nothing changed
        Unchanged, // already current: only lastConfig written
        Changed,   // the caller deactivates a running tunnel and refreshes
    };

    enum class SwitchResult
    {
        Switched,
        AlreadyActive, // the overlaid profile was written back
        NeedsInstall,
        StaleMarker, // the marker was dropped; the install flow is due
        WriteFailed,
    };

    // Works on `catalog`; not owned.
    explicit ServerStore(ServerCatalog* catalog);
    // Works on a catalogue of its own over `settings` (not owned).
    explicit ServerStore(QSettings* settings);
    ~ServerStore();
    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;

    ServerCatalog* catalog() const { return catalog_; }
    // The current server file as the session holds it (may be empty).
    QString currentPath() const { return catalog_->currentPath(); }
    // The default server file, current at start when lastConfig names no file.
    QString defaultPath() const { return catalog_->defaultPath(); }
    // The cached profile of `path`.
    QJsonObject profile(const QString& path, bool* exists = nullptr) const
    {
        return catalog_->profile(path, exists);
    }

    static QString serversDir();
    static QJsonObject configFromFile(const QString& path);
    // Seals `profile` over the file at `path`, atomically.
    static bool writeProfileTo(const QString& path, const QJsonObject& profile, QString* error);

    // A new, uniquely named server file; empty with `error` set on failure.
    QString writeServerFile(const QJsonObject& profile, QString* error = nullptr);

    QString serverConfigPath() const;
    QStringList serverFiles() const;
    // serverFiles() with what the lists show of each, one look-up each, kept by the catalogue.
    QStringList serverFiles(QList<ServerSummary>* summaries) const;
    QString serverDisplayName() const;
    void saveServerList(const QStringList& paths);
    void addToServerList(const QString& path);
    Selection setActiveServer(const QString& path);
    // The start-up choice of the current server.
    void chooseStartupServer();

    // The profile's own name, else "ORVO" without an address, else its numbered name.
    QString nameForServer(const QString& path, const QJsonObject& profile) const;
    // The numbered name of each of `files` (the listed servers) without a name
    // of its own (`ownNames`, explicitServerName of each, parallel to `files`),
    // in one pass: what fallbackServerName gives each of them.
    static QHash<QString, QString> fallbackServerNames(const QStringList& files, const QStringList& ownNames);
    QSet<int> usedServerNumbers() const;
    int firstFreeServerNumber() const;
    QString fallbackServerName(const QString& path) const;

    int serverPreferenceKey(const QString& path, const QHash<QString, int>& latencies) const;
    bool serverWentDark(const QString& path, const CurrentServerProbe& probe) const;

    // Names, writes and lists an imported profile; it becomes current unless a
    // tunnel is up. The new path, or empty with `error` set.
    QString storeImported(QJsonObject profile, bool tunnelUp, QString* error);

    // Protocol operations on the active server file (the default file when
    // none is active). An unreadable file is left alone.
    bool protoUsable(const QString& id) const;
    // The current protocol as the home page, the tray and the mobile views label it.
    QString activeProtocolLabel(bool simpleMode) const;
    bool clearProtoProfile(const QString& id);
    bool sweepProtocol(const QString& id);
    SwitchResult switchProtocol(const QString& id);

    // Removes the server file at `path` (an empty path removes nothing) and
    // drops it from the list; when it was current (or the current one is not
    // listed), the first remaining file becomes current, or none.
    // False with `error` when the file stays: then nothing else changes.
    bool removeServer(const QString& path, QString* error);

    enum class Rename
    {
        Renamed,
        Unchanged, // the file already holds that name: nothing written
        Failed,    // `error` says why; the file is as it was
    };
    // Writes `name` as the server file's own serverName.
    Rename renameServer(const QString& path, const QString& name, QString* error);

private:
    QStringList listSetting() const;
    // The list, or the current file alone when the list is empty.
    QStringList listedOrCurrent() const;
    QString activeServerFile();
    bool rewrite(const QString& path, const QJsonObject& profile, QString* error);

    std::unique_ptr<ServerCatalog> ownCatalog_;
    ServerCatalog* catalog_;
    QSettings* settings_;
};

// The profile's own name: serverName unless empty or equal to its address.
QString explicitServerName(const QJsonObject& profile);

// "Server %1" in the interface language: the template of numbered names.
QString serverNameTemplate();

// Gives an unnamed profile that has an address the numbered name `number`;
// a profile without serverIpv4AddrIn keeps whatever name it has.
void nameImportedProfile(QJsonObject& profile, int number);
