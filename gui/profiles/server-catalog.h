// The one owner of the user's servers: the ordered list ("serverList"), the
// current server ("lastConfig" and the file the session holds) and a cache
// of unsealed profiles. It alone writes those two settings; pages, the
// drawer, the tray and the monitors follow its change signal instead of
// being refreshed by hand.
#pragma once

#include "gui/profiles/server-list-rows.h"
#include "platform/file-access.h"

#include <QDateTime>
#include <QFlags>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QSettings;

class ServerCatalog : public QObject
{
    Q_OBJECT
public:
    enum Change
    {
        ListChanged = 0x1,    // the list of servers
        CurrentChanged = 0x2, // which server is current
        ProfileChanged = 0x4, // a listed server's file was rewritten
    };
    Q_DECLARE_FLAGS(Changes, Change)
    Q_FLAG(Changes)

    // Collects the changes made while it lives and signals them once.
    class Batch
    {
    public:
        explicit Batch(ServerCatalog* catalog);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ServerCatalog* catalog_;
    };

    // A server file just written, as the writer knew it: its profile, what
    // the lists show of it, and its stamp as it was right after the write.
    struct Written
    {
        QString path;
        QJsonObject profile;
        OrvoPlatform::FileStamp stamp;
        ServerSummary summary;
    };
    // Looks the written file at `path` up and sums it up; callable on any thread.
    static Written written(const QString& path, const QJsonObject& profile);

    // `settings` is the interface's settings store; not owned.
    explicit ServerCatalog(QSettings* settings, QObject* parent = nullptr);

    QSettings* settings() const { return settings_; }

    // The default server file beside the program.
    QString defaultPath() const { return defaultPath_; }
    void setDefaultPath(const QString& path) { defaultPath_ = path; }

    // The current server file as the session holds it (may name a missing file).
    QString currentPath() const { return current_; }
    // The current server as saved for the next start.
    QString lastConfig() const;
    // The list setting as stored, missing files included.
    QStringList listed() const;

    // A current server that leaves the list stops being current; the cached
    // profiles of servers that leave it go.
    void setList(const QStringList& paths);
    // Makes `path` current and saves it for the next start.
    void setCurrent(const QString& path);
    // Makes `path` current for this session only; the saved choice stays.
    void follow(const QString& path);
    // No current server; the saved choice goes too.
    void clearCurrent();
    // Saves `path` as the next start's choice while another one is current.
    void setLastConfig(const QString& path);

    // The unsealed profile of `path`, unsealed again only when the file
    // changed; empty when unreadable.
    // `exists`, when given, tells a missing file from an unreadable one.
    QJsonObject profile(const QString& path, bool* exists = nullptr) const;
    // What the lists show of `path`, worked out once per version of the file
    // (profile()'s rules); `exists` as there.
    ServerSummary summary(const QString& path, bool* exists = nullptr) const;
    // `path` was rewritten: its cached profile goes and, when listed or
    // current, the change is signalled.
    void profileWritten(const QString& path);
    // Files a batch writer made under new names, before they are listed:
    // their profiles are cached as they stand, so the lists that follow need
    // neither unseal nor read them again.
    void remember(const QList<Written>& files);
    // How many files were unsealed so far: the cache's misses.
    int unsealCount() const { return unsealCount_; }

signals:
    // Once per change (or per batch), saying what changed.
    void changed(ServerCatalog::Changes what);

private:
    struct Cached
    {
        OrvoPlatform::FileStamp stamp; // times and size when read
        qint64 readAtMs = 0;           // since the epoch
        QByteArray stored;             // kept to tell a rewrite within the clock's granularity
        QJsonObject profile;
        bool settled = false; // read well after its last change: the stamp suffices
        // Stamped by its writer just before listing: the first lookup needs no stat.
        bool handedOver = false;
        bool summed = false; // `summary` holds what the lists show of `profile`
        ServerSummary summary;
    };
    static bool settledAt(const OrvoPlatform::FileStamp& stamp, qint64 readAtMs);

    void note(Changes what);
    void forgetUnlisted(const QStringList& before, const QStringList& after);
    bool stillFresh(Cached& entry, const QString& path, const OrvoPlatform::FileStamp& stamp) const;

    QSettings* settings_;
    QString defaultPath_;
    QString current_;
    int batchDepth_ = 0;
    Changes pending_;
    mutable QHash<QString, Cached> cache_;
    mutable int unsealCount_ = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ServerCatalog::Changes)

// <application directory>/orvo-config.json.
QString defaultConfigPath();
