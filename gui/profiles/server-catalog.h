// The one owner of the user's servers: the ordered list ("serverList"), the
// current server ("lastConfig" and the file the session holds) and a cache
// of unsealed profiles. It alone writes those two settings; pages, the
// drawer, the tray and the monitors follow its change signal instead of
// being refreshed by hand.
#pragma once

#include <QDateTime>
#include <QFlags>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

class QFileInfo;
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

    // A current server that leaves the list stops being current.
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
    QJsonObject profile(const QString& path) const;
    // `path` was rewritten: its cached profile goes and, when listed or
    // current, the change is signalled.
    void profileWritten(const QString& path);
    // How many files were unsealed so far: the cache's misses.
    int unsealCount() const { return unsealCount_; }

signals:
    // Once per change (or per batch), saying what changed.
    void changed(ServerCatalog::Changes what);

private:
    struct Cached
    {
        QDateTime modified;
        QDateTime statusChanged;
        qint64 size = -1;
        QDateTime readAt;
        QByteArray stored; // kept to tell a rewrite within the clock's granularity
        QJsonObject profile;
    };

    void note(Changes what);
    bool stillFresh(const Cached& entry, const QFileInfo& info) const;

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
