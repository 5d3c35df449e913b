#include "gui/profiles/server-catalog.h"

#include "gui/profiles/server-seal.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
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
    const bool same = settings_->contains(kListKey) && before == paths;
    settings_->setValue(kListKey, paths);
    if (same) return;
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

QJsonObject ServerCatalog::profile(const QString& path) const
{
    if (path.isEmpty()) return {};
    const QFileInfo info(path);
    if (!info.exists()) {
        cache_.remove(path);
        return {};
    }
    const auto it = cache_.constFind(path);
    if (it != cache_.constEnd() && stillFresh(*it, info)) return it->profile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    Cached entry{info.lastModified(), info.metadataChangeTime(),
                 info.size(),         QDateTime::currentDateTime(),
                 file.readAll(),      {}};
    if (it != cache_.constEnd() && it->stored == entry.stored)
        entry.profile = it->profile;
    else {
        entry.profile = QJsonDocument::fromJson(unsealServerBytes(entry.stored)).object();
        ++unsealCount_;
    }
    cache_.insert(path, entry);
    return entry.profile;
}

// The file's times and size are trusted only when it was read well after its
// last change; a write inside that window could keep all three the same.
bool ServerCatalog::stillFresh(const Cached& entry, const QFileInfo& info) const
{
    if (entry.modified != info.lastModified() || entry.statusChanged != info.metadataChangeTime() ||
        entry.size != info.size())
        return false;
    constexpr qint64 kSettledMs = 2000;
    if (entry.modified.msecsTo(entry.readAt) > kSettledMs) return true;
    QFile file(info.filePath());
    return file.open(QIODevice::ReadOnly) && file.readAll() == entry.stored;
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
