/*
 * Brings a batch of new server files into the servers folder as a unit. add() seals each profile
 * into a locked temporary folder, and commit() journals the final names, moves the files there and
 * syncs them. The caller then lists the returned paths and calls settle(); without that call the
 * destructor removes the moved files again. When a run ends without its destructor, sweep() uses
 * the leftover journal and the list of servers to decide what to remove.
 */
#include "gui/profiles/server-staging.h"

#include "gui/base/text-translation.h"
#include "gui/profiles/server-seal.h"
#include "gui/profiles/server-store.h"
#include "platform/file-access.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

const QString kFolderPrefix = QStringLiteral(".staging-");
const QString kLockName = QStringLiteral("lock");
const QString kJournalName = QStringLiteral("moved.json");

// A missing or unreadable journal gives no paths, so the sweep then removes the folder but no
// server file.
QStringList journalPaths(const QString& folder)
{
    QFile file(folder + QLatin1Char('/') + kJournalName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList paths;
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array())
        paths << value.toString();
    return paths;
}

// Only files of the servers folder are ever removed, whatever a journal says.
bool isServerFile(const QString& path, const QString& serversDir)
{
    // Only files directly in the folder pass; an empty path, as a journal entry that is not a
    // string gives, fails the name test.
    const QFileInfo info(path);
    return info.absolutePath() == QDir(serversDir).absolutePath() &&
           info.fileName().startsWith(QLatin1String("server-")) &&
           info.fileName().endsWith(QLatin1String(".json"));
}

} // namespace

ServerStaging::ServerStaging() = default;

ServerStaging::~ServerStaging()
{
    if (!dir_) return;
    // The files were moved in but the caller did not confirm them, so they are taken back.
    if (committed_ && !settled_) {
        for (const QString& path : std::as_const(moved_))
            QFile::remove(path);
    }
    // The lock file lies inside the folder, so it is released before the folder is removed.
    lock_.reset();
    dir_.reset(); // removes the folder with its staged files and journal
}

bool ServerStaging::open(QString* error)
{
    if (dir_) return true;
    const QString servers = ServerStore::serversDir();
    if (!QDir().mkpath(servers)) {
        *error = QStringLiteral("cannot create %1").arg(servers);
        return false;
    }
    // Staged inside the servers folder so that the later moves are renames within one file system,
    // not copies.
    auto dir = std::make_unique<QTemporaryDir>(servers + QLatin1Char('/') + kFolderPrefix +
                                               QStringLiteral("XXXXXX"));
    if (!dir->isValid()) {
        *error = QStringLiteral("cannot create a staging folder in %1: %2").arg(servers, dir->errorString());
        return false;
    }
    auto lock = std::make_unique<QLockFile>(dir->filePath(kLockName));
    // Zero turns off expiry by age, so a long run keeps its folder from another process's sweep.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        *error = QStringLiteral("cannot lock the staging folder %1").arg(dir->path());
        return false;
    }
    // The members are set only once the lock is held. On an earlier return the local objects
    // remove the folder, and the next call starts afresh.
    dir_ = std::move(dir);
    lock_ = std::move(lock);
    return true;
}

bool ServerStaging::add(const QJsonObject& profile, QString* error)
{
    if (isFull()) {
        *error = QStringLiteral("more than %1 servers").arg(kMaxServers);
        return false;
    }
    // commit() succeeds only once, so a file added after it would not be moved in.
    if (committed_) {
        *error = QStringLiteral("already moved in");
        return false;
    }
    if (!open(error)) return false;
    QByteArray sealed;
    if (!sealServerBytes(QJsonDocument(profile).toJson(QJsonDocument::Indented), &sealed, error))
        return false;
    // Named by the count so far: 0.json, 1.json and so on. A failed write does not raise the
    // count, so the next add() reuses the number.
    const QString path = dir_->filePath(QStringLiteral("%1.json").arg(staged_.size()));
    QFile file(path);
    // A short write counts as a failure too. The flush only hands the bytes to the system;
    // commit() syncs them to disk for the whole batch.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(sealed) != sealed.size() ||
        !file.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        file.remove();
        return false;
    }
    staged_ << path;
    return true;
}

bool ServerStaging::writeJournal(const QStringList& paths, QString* error)
{
    const QByteArray text = QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact);
    QFile file(dir_->filePath(kJournalName));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() &&
        file.flush())
        return true;
    *error = QStringLiteral("cannot write the staging journal: %1").arg(file.errorString());
    return false;
}

QStringList ServerStaging::commit(QString* error)
{
    if (!dir_ || committed_ || staged_.isEmpty()) {
        *error = QStringLiteral("nothing staged");
        return {};
    }
    // Names as a new server file gets them; the journal is written before
    // the first move, so a crash in between is swept at the next start.
    const QString stem = ServerStore::serversDir() + QStringLiteral("/server-") +
                         QString::number(QDateTime::currentMSecsSinceEpoch());
    QStringList targets;
    // The counter only rises, which keeps names within the batch distinct although none of the
    // targets exists yet. With all names free, three files get stem.json, stem-1.json and
    // stem-2.json; if stem.json is taken, they get -1, -2 and -3.
    int n = 0;
    for (qsizetype i = 0; i < staged_.size(); ++i) {
        QString path =
            n == 0 ? stem + QStringLiteral(".json") : QStringLiteral("%1-%2.json").arg(stem).arg(n);
        while (QFileInfo::exists(path))
            path = QStringLiteral("%1-%2.json").arg(stem).arg(++n);
        ++n;
        targets << path;
    }
    if (!writeJournal(targets, error)) return {};
    for (qsizetype i = 0; i < staged_.size(); ++i) {
        // QFile::rename fails when the target exists, so a file that took the name since the check
        // above is not overwritten.
        if (QFile::rename(staged_.at(i), targets.at(i))) continue;
        *error = QStringLiteral("cannot move a server file to %1").arg(targets.at(i));
        // Only targets before i are removed: the file at target i, if there is one, is not from
        // this batch.
        for (qsizetype j = 0; j < i; ++j)
            QFile::remove(targets.at(j));
        return {};
    }
    // One sync for every staged file, the moves and the journal, before the
    // caller lists them; a file synced on its own would cost a sync each.
    if (const OrvoPlatform::Result synced =
            OrvoPlatform::FileAccess::syncFileSystem(ServerStore::serversDir());
        !synced.ok()) {
        *error = QStringLiteral("cannot sync the server files: %1").arg(synced.text());
        for (const QString& target : targets)
            QFile::remove(target);
        return {};
    }
    // From here the destructor takes the files back unless settle() is called. The journal stays
    // until then, covering the time before the caller has listed them.
    committed_ = true;
    moved_ = targets;
    return targets;
}

void ServerStaging::settle()
{
    // Call this after the paths are listed: it ends the destructor's claim on the files and drops
    // the journal that would let a sweep remove them.
    settled_ = true;
    if (dir_) QFile::remove(dir_->filePath(kJournalName));
}

void ServerStaging::sweep(const QStringList& listedPaths)
{
    const QString servers = ServerStore::serversDir();
    // Unsorted, and the prefix tested by hand: a name filter is a pattern
    // match for each of thousands of server files.
    QStringList folders;
    for (QDirIterator it(servers, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot); it.hasNext();) {
        it.next();
        // The names start with a dot, hence the Hidden filter above.
        if (it.fileName().startsWith(kFolderPrefix)) folders << it.filePath();
    }
    if (folders.isEmpty()) return;
    const QSet<QString> listed(listedPaths.begin(), listedPaths.end());
    for (const QString& folder : std::as_const(folders)) {
        QLockFile lock(folder + QLatin1Char('/') + kLockName);
        lock.setStaleLockTime(0);       // stale only when its process is gone, never by age
        if (!lock.tryLock(0)) continue; // a living run's
        for (const QString& path : journalPaths(folder)) {
            // A listed path is kept even if its run ended before settle(). Paths are compared as
            // text, so the list must spell them as commit() returned them.
            if (!listed.contains(path) && isServerFile(path, servers)) QFile::remove(path);
        }
        lock.unlock();
        QDir(folder).removeRecursively();
    }
}

QString ServerStaging::limitText()
{
    return t("Only the first %1 servers were added", "Добавлены только первые %1 серверов").arg(kMaxServers);
}
