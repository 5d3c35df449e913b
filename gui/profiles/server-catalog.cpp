#include "gui/profiles/server-catalog.h"

#include "gui/profiles/server-seal.h"

#include <QDateTime>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QSettings>

namespace {

const QString kListKey = QStringLiteral("serverList");
const QString kLastKey = QStringLiteral("lastConfig");

} // namespace

QString defaultConfigPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/orvo-config.json");
}

ServerCatalog::Batch::Batch(ServerCatalog* catalog) : catalog_(catalog)
{
    ++catalog_->batchDepth_;
}

ServerCatalog::Batch::~Batch()
{
    if (--catalog_->batchDepth_ > 0 || !catalog_->pending_) return;
    const Changes what = catalog_->pending_;
    catalog_->pending_ = {};
    emit catalog_->changed(what);
}

ServerCatalog::ServerCatalog(QSettings* settings, QObject* parent)
    : QObject(parent), settings_(settings), defaultPath_(defaultConfigPath())
{
}

QString ServerCatalog::lastConfig() const
{
    return settings_->value(kLastKey).toString();
}

QStringList ServerCatalog::listed() const
{
    return settings_->value(kListKey).toStringList();
}

void ServerCatalog::setList(const QStringList& paths)
{
    const QStringList before = listed();
    // An unchanged list is not written again: QSettings would rewrite the
    // whole file, which with thousands of servers costs every start.
    if (settings_->contains(kListKey) && before == paths) return;
    settings_->setValue(kListKey, paths);
    forgetUnlisted(before, paths);
    Batch batch(this);
    note(ListChanged);
    if (before.contains(current_) && !paths.contains(current_)) follow(QString());
}

void ServerCatalog::setCurrent(const QString& path)
{
    settings_->setValue(kLastKey, path);
    follow(path);
}

void ServerCatalog::follow(const QString& path)
{
    if (path == current_) return;
    current_ = path;
    note(CurrentChanged);
}

void ServerCatalog::clearCurrent()
{
    settings_->remove(kLastKey);
    follow(QString());
}

void ServerCatalog::setLastConfig(const QString& path)
{
    settings_->setValue(kLastKey, path);
}

QJsonObject ServerCatalog::profile(const QString& path, bool* exists) const
{
    if (exists) *exists = false;
    if (path.isEmpty()) return {};
    // A refresh lists thousands of files it has just written and stamped:
    // looking each up again at once would only repeat their writer's stat.
    if (const auto handed = cache_.find(path); handed != cache_.end() && handed->handedOver) {
        handed->handedOver = false;
        if (exists) *exists = true;
        return handed->profile;
    }
    const OrvoPlatform::FileStamp stamp = OrvoPlatform::FileAccess::stamp(path);
    if (exists) *exists = stamp.exists;
    if (!stamp.exists) {
        cache_.remove(path);
        return {};
    }
    const auto it = cache_.find(path);
    if (it != cache_.end() && stillFresh(*it, path, stamp)) return it->profile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    Cached entry{stamp, QDateTime::currentMSecsSinceEpoch(), file.readAll(), {}, false, false, false, {}};
    entry.settled = settledAt(entry.stamp, entry.readAtMs);
    if (it != cache_.end() && it->stored == entry.stored) {
        entry.profile = it->profile;
        entry.summed = it->summed;
        entry.summary = it->summary;
    } else {
        entry.profile = QJsonDocument::fromJson(unsealServerBytes(entry.stored)).object();
        ++unsealCount_;
    }
    cache_.insert(path, entry);
    return entry.profile;
}

// The file's times and size are trusted only when it was read well after its
// last change; a write inside that window could keep all three the same.
bool ServerCatalog::settledAt(const OrvoPlatform::FileStamp& stamp, qint64 readAtMs)
{
    constexpr qint64 kSettledMs = 2000;
    return readAtMs - stamp.modifiedNs / 1000000 > kSettledMs;
}

bool ServerCatalog::stillFresh(Cached& entry, const QString& path, const OrvoPlatform::FileStamp& stamp) const
{
    if (!(entry.stamp == stamp)) return false;
    if (entry.settled) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != entry.stored) return false;
    // The same bytes, read now: once the window has passed, the times suffice.
    entry.readAtMs = QDateTime::currentMSecsSinceEpoch();
    entry.settled = settledAt(entry.stamp, entry.readAtMs);
    return true;
}

ServerCatalog::Written ServerCatalog::written(const QString& path, const QJsonObject& profile)
{
    return {path, profile, OrvoPlatform::FileAccess::stamp(path), serverSummary(profile)};
}

ServerSummary ServerCatalog::summary(const QString& path, bool* exists) const
{
    const QJsonObject read = profile(path, exists);
    const auto it = cache_.find(path);
    if (it == cache_.end()) return serverSummary(read); // unreadable: nothing kept
    if (!it->summed) {
        it->summary = serverSummary(it->profile);
        it->summed = true;
    }
    return it->summary;
}

void ServerCatalog::remember(const QList<Written>& files)
{
    for (const Written& file : files) {
        if (!file.stamp.exists) continue;
        // Settled at once, so no bytes are kept: the file got its name from
        // its writer, was looked up after the write, and nobody could have
        // known it before it is listed. A changed stamp means a fresh read.
        cache_.insert(file.path, {file.stamp,
                                  QDateTime::currentMSecsSinceEpoch(),
                                  {},
                                  file.profile,
                                  true,
                                  true,
                                  true,
                                  file.summary});
    }
}

// Sets, not list scans: a refresh swaps thousands of paths at once.
void ServerCatalog::forgetUnlisted(const QStringList& before, const QStringList& after)
{
    const QSet<QString> kept(after.begin(), after.end());
    for (const QString& path : before) {
        if (path != current_ && !kept.contains(path)) cache_.remove(path);
    }
}

void ServerCatalog::profileWritten(const QString& path)
{
    cache_.remove(path);
    if (path == current_ || listed().contains(path)) note(ProfileChanged);
}

void ServerCatalog::note(Changes what)
{
    if (batchDepth_ > 0) {
        pending_ |= what;
        return;
    }
    emit changed(what);
}
