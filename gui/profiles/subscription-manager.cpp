#include "gui/profiles/subscription-manager.h"

#include "gui/base/text-translation.h"
#include "gui/profiles/import-pipeline.h"
#include "gui/profiles/server-staging.h"
#include "gui/profiles/server-store.h"
#include "gui/profiles/subscription-body.h"
#include "gui/profiles/subscription-file.h"
#include "gui/profiles/url-redaction.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace {

constexpr qint64 kWarnSeconds = 259200; // 3 days
constexpr qint64 kDaySeconds = 86400;
constexpr char kTooLarge[] = "orvoTooLarge";
constexpr qint64 kReportMs = 100; // between two staging progress reports

QStringList textList(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& entry : value.toArray())
        out << entry.toString();
    return out;
}

int indexOfUrl(const QJsonArray& records, const QString& url)
{
    for (int i = 0; i < records.size(); ++i) {
        if (records.at(i).toObject().value(QLatin1String("url")).toString() == url) return i;
    }
    return -1;
}

// A stored number, or a numeric text; anything else is 0.
qint64 storedInteger(const QJsonValue& value)
{
    if (value.isDouble()) return value.toInteger();
    return value.toString().toLongLong();
}

QString profileHost(const QJsonObject& profile)
{
    const QString xray = profile.value(QLatin1String("xrayServerAddress")).toString();
    return xray.isEmpty() ? profile.value(QLatin1String("serverIpv4AddrIn")).toString() : xray;
}

bool isHttps(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

QStringList existingFiles(const QStringList& paths)
{
    QStringList existing;
    for (const QString& path : paths) {
        if (QFileInfo::exists(path)) existing << path;
    }
    return existing;
}

void removeFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        QFile::remove(path);
}

} // namespace

struct SubscriptionManager::Fetched
{
    QString url;
    QString name;
    QByteArray userInfo;
    QByteArray body; // until the worker has read its links
    std::unique_ptr<ServerStaging> staging = std::make_unique<ServerStaging>(); // gone once the fetch ends
    QStringList paths;
    QList<QJsonObject> profiles;           // parallel to paths
    QList<ServerCatalog::Written> written; // parallel to paths, for the catalogue's cache
    int skipped = 0;
    int beyondLimit = 0;              // links past the most one subscription brings
    QString error;                    // why the staged files could not be moved in or recorded
    bool recorded = false;            // the record names the new files
    QJsonObject oldRecord;            // the record as it was, empty for a new subscription
    QStringList oldPaths;             // the servers the record named before
    QString replacedFrom, replacedTo; // the current server's file and its successor
    QStringList stale;                // the old servers' files, removed once the list is saved
};

namespace {

QJsonObject makeRecord(const QJsonObject& old, bool known, const QString& url, const QString& name,
                       const SubscriptionUsage& usage, const QStringList& paths)
{
    QJsonObject record;
    record.insert(QStringLiteral("id"), known ? old.value(QLatin1String("id"))
                                              : QString::number(QDateTime::currentMSecsSinceEpoch()));
    record.insert(QStringLiteral("url"), url);
    QJsonValue shown = name;
    if (name.isEmpty()) shown = known ? old.value(QLatin1String("name")) : QUrl(url).host(QUrl::FullyDecoded);
    record.insert(QStringLiteral("name"), shown);
    record.insert(QStringLiteral("lastUpdate"), QDateTime::currentMSecsSinceEpoch());
    record.insert(QStringLiteral("expire"), usage.expire);
    record.insert(QStringLiteral("total"), usage.total);
    record.insert(QStringLiteral("upload"), usage.upload);
    record.insert(QStringLiteral("download"), usage.download);
    record.insert(QStringLiteral("serverPaths"), QJsonArray::fromStringList(paths));
    return record;
}

} // namespace

SubscriptionManager::SubscriptionManager(ServerStore* store, QSettings* settings, QObject* parent)
    : QObject(parent), store_(store), settings_(settings)
{
}

// A refresh still staging stops and leaves nothing; one already listed is
// finished here.
SubscriptionManager::~SubscriptionManager()
{
    stopping_ = true;
    for (QThread* thread : std::as_const(workers_)) {
        thread->wait();
        delete thread;
    }
    // Recorded but never listed: the record goes back to what it was.
    for (const std::shared_ptr<Fetched>& job : std::as_const(staging_)) {
        if (job->recorded) restoreRecord(*job);
    }
    // Listed already: kept, and the old files go now.
    for (const std::shared_ptr<Fetched>& job : std::as_const(listed_)) {
        settle(*job);
        removeFiles(job->stale);
    }
}

void SubscriptionManager::setNetworkAccessManager(QNetworkAccessManager* manager)
{
    network_ = manager;
}

void SubscriptionManager::setTlsConfiguration(const QSslConfiguration& configuration)
{
    tls_ = configuration;
}

QNetworkAccessManager* SubscriptionManager::network()
{
    if (!network_) network_ = new QNetworkAccessManager(this);
    return network_;
}

QString SubscriptionManager::insecureUrlText()
{
    return t("Insecure HTTP subscription — a network attacker could inject servers. Prefer HTTPS.",
             "Небезопасная HTTP-подписка — злоумышленник в сети может подменить серверы. Используйте HTTPS.");
}

QString SubscriptionManager::importedText(int servers)
{
    return tn("Subscription imported: %n servers", servers);
}

QJsonArray SubscriptionManager::loadSubscriptions() const
{
    return ::loadSubscriptions();
}

bool SubscriptionManager::importSubscription(const QString& url, const QString& name)
{
    const QUrl target(url);
    if (!isHttps(target)) {
        refuse(url);
        return false;
    }
    if (!target.isValid() || target.host().isEmpty()) {
        emit logLine(QStringLiteral("subscription fetch failed: not a valid https URL"));
        emit toastRequested(t("Subscription fetch failed", "Не удалось загрузить подписку"), 5000, true);
        emit fetchFinished(url, Outcome::FetchFailed, 0, 0);
        return false;
    }
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kUserAgent));
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The manager is shared: no cookie of another request rides along, none is kept.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (tls_) request.setSslConfiguration(*tls_);
    emit toastRequested(t("Fetching subscription…", "Загружаем подписку…"), 2500, false);
    ++inFlight_[url];
    emit fetchStarted(url);
    watchReply(network()->get(request), url, name);
    return true;
}

void SubscriptionManager::refuse(const QString& url)
{
    const QUrl target(url);
    if (target.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
        emit logLine(QStringLiteral("security: subscription over plain HTTP — MITM server-injection risk: %1")
                         .arg(logHost(target)));
    } else {
        emit logLine(QStringLiteral("security: subscription refused, scheme \"%1\" is not https: %2")
                         .arg(target.scheme(), logHost(target)));
    }
    emit toastRequested(insecureUrlText(), 6000, true);
    emit fetchFinished(url, Outcome::Refused, 0, 0);
}

void SubscriptionManager::watchReply(QNetworkReply* reply, const QString& url, const QString& name)
{
    const auto tooLarge = [reply] {
        reply->setProperty(kTooLarge, true);
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, tooLarge] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxBodyBytes) tooLarge();
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, url, tooLarge](qint64 received, qint64 total) {
                if (received > kMaxBodyBytes) return tooLarge();
                emit fetchProgress(url, received, total);
            });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, url, name] { handleReply(reply, url, name); });
}

void SubscriptionManager::handleReply(QNetworkReply* reply, const QString& url, const QString& name)
{
    reply->deleteLater();
    const bool tooLarge = reply->property(kTooLarge).toBool();
    QByteArray body;
    if (!tooLarge && reply->error() == QNetworkReply::NoError) body = reply->read(kMaxBodyBytes + 1);
    QString why;
    if (tooLarge || body.size() > kMaxBodyBytes)
        why = QStringLiteral("answer larger than %1 bytes").arg(kMaxBodyBytes);
    else if (reply->error() != QNetworkReply::NoError)
        why = redactUrls(redactUrls(reply->errorString(), QUrl(url)), reply->url());
    if (!why.isEmpty()) {
        emit logLine(QStringLiteral("subscription fetch failed: %1: %2").arg(logHost(QUrl(url)), why));
        emit toastRequested(t("Subscription fetch failed", "Не удалось загрузить подписку"), 5000, true);
        return finishFetch(url, Outcome::FetchFailed);
    }
    importBody(url, name, reply->rawHeader("subscription-userinfo"), body);
}

void SubscriptionManager::finishFetch(const QString& url, Outcome outcome, int imported, int skipped)
{
    const auto it = inFlight_.find(url);
    if (it != inFlight_.end() && --it.value() <= 0) inFlight_.erase(it);
    emit fetchFinished(url, outcome, imported, skipped);
}

void SubscriptionManager::importBody(const QString& url, const QString& name, const QByteArray& userInfo,
                                     const QByteArray& body)
{
    auto job = std::make_shared<Fetched>();
    job->url = url;
    job->name = name;
    job->userInfo = userInfo;
    job->body = body;
    staging_ << job;
    runOffThread([this, job] { stageAll(*job); },
                 [this, job] {
                     staging_.removeOne(job);
                     finishImport(job);
                 });
}

// Runs `work` on a thread of its own and then `done` here; the destructor
// waits for work still running.
void SubscriptionManager::runOffThread(std::function<void()> work, std::function<void()> done)
{
    QThread* thread = QThread::create(std::move(work));
    workers_ << thread;
    connect(thread, &QThread::finished, this, [this, thread, done = std::move(done)] {
        workers_.removeOne(thread);
        thread->deleteLater();
        done();
    });
    thread->start(QThread::LowPriority);
}

// On the worker: one staged server file per link that imports, up to the
// limit, then all of them moved in and synced at once. Received text never
// names a file.
void SubscriptionManager::stageAll(Fetched& job)
{
    const QStringList links = subscriptionLinks(subscriptionBodyText(job.body), &job.skipped);
    job.body.clear();
    const int total = int(std::min<qsizetype>(links.size(), ServerStaging::kMaxServers));
    QElapsedTimer sinceReport;
    sinceReport.start();
    reportStaging(job.url, 0, total);
    for (qsizetype next = 0; next < links.size() && !stopping_; ++next) {
        if (job.staging->isFull()) {
            job.beyondLimit = int(links.size() - next);
            break;
        }
        if (sinceReport.elapsed() >= kReportMs) {
            reportStaging(job.url, int(next), total);
            sinceReport.restart();
        }
        QJsonObject profile;
        QString error;
        if (!parseConfig(links.at(next), profile, error, InputOrigin::Received)) {
            ++job.skipped;
            continue;
        }
        if (!job.staging->add(profile, &error)) continue; // neither imported nor skipped
        job.profiles << profile;
    }
    if (stopping_ || job.profiles.isEmpty()) return;
    reportStaging(job.url, total, total);
    job.paths = job.staging->commit(&job.error);
    if (job.paths.isEmpty() || stopping_) return;
    for (qsizetype i = 0; i < job.paths.size(); ++i)
        job.written << ServerCatalog::written(job.paths.at(i), job.profiles.at(i));
    record(job);
}

// On the worker, once the new files are in: the record names them before
// the list does, so a failure here leaves the previous servers as they are.
void SubscriptionManager::record(Fetched& job)
{
    const QMutexLocker locked(&recordsLock_);
    const QJsonArray records = ::loadSubscriptions();
    const int index = indexOfUrl(records, job.url);
    job.oldRecord = index >= 0 ? records.at(index).toObject() : QJsonObject();
    job.oldPaths = textList(job.oldRecord.value(QLatin1String("serverPaths")));
    QJsonArray updated = records;
    const QJsonObject made = makeRecord(job.oldRecord, index >= 0, job.url, job.name,
                                        parseSubscriptionUserInfo(job.userInfo), job.paths);
    if (index >= 0)
        updated[index] = made;
    else
        updated.append(made);
    job.recorded = saveSubscriptions(updated, &job.error);
}

// The record of a refresh whose list never changed, as it was before.
void SubscriptionManager::restoreRecord(const Fetched& job)
{
    const QMutexLocker locked(&recordsLock_);
    QJsonArray records = ::loadSubscriptions();
    const int index = indexOfUrl(records, job.url);
    if (index < 0) return;
    if (job.oldRecord.isEmpty())
        records.removeAt(index);
    else
        records[index] = job.oldRecord;
    QString ignored;
    saveSubscriptions(records, &ignored);
}

// From the worker: the page hears it on the GUI thread.
void SubscriptionManager::reportStaging(const QString& url, int done, int total)
{
    QMetaObject::invokeMethod(
        this, [this, url, done, total] { emit stagingProgress(url, done, total); }, Qt::QueuedConnection);
}

void SubscriptionManager::finishImport(const std::shared_ptr<Fetched>& job)
{
    Fetched& fetched = *job;
    const QString& url = fetched.url;
    if (fetched.profiles.isEmpty()) {
        emit toastRequested(
            t("No supported servers in subscription", "В подписке нет поддерживаемых серверов"), 5000, true);
        fetched.staging.reset();
        return finishFetch(url, Outcome::NoServers, 0, fetched.skipped);
    }
    const QString host = logHost(QUrl(url));
    if (fetched.paths.isEmpty() || !fetched.recorded) {
        removeFiles(fetched.paths);
        emit logLine(
            QStringLiteral("subscription %1: not saved, previous servers kept: %2").arg(host, fetched.error));
        emit toastRequested(t("Cannot save the subscription", "Не удалось сохранить подписку"), 5000, true);
        fetched.staging.reset();
        return finishFetch(url, Outcome::SaveFailed, 0, fetched.skipped);
    }
    switchList(fetched);
    // The window moves its pointer first, then redraws the lists around it.
    if (!fetched.replacedTo.isEmpty()) emit currentServerReplaced(fetched.replacedFrom, fetched.replacedTo);
    emit serversChanged();
    emit subscriptionsChanged();
    // Qt would write the settings file on this thread's next turn, thousands
    // of paths with it: a worker writes it instead, then the old files go
    // off the GUI thread too, and the fetch ends once they are gone.
    listed_ << job;
    QCoreApplication::removePostedEvents(settings_, QEvent::UpdateRequest);
    runOffThread(
        [file = settings_->fileName(), format = settings_->format()] { QSettings(file, format).sync(); },
        [this, job] {
            listed_.removeOne(job);
            settle(*job);
            runOffThread([job] { removeFiles(job->stale); }, [this, job] { reportImported(*job); });
        });
}

// The list on disk before any old file goes; then the new files stay. After
// the worker's write this only clears the settings' pending mark.
void SubscriptionManager::settle(Fetched& job)
{
    settings_->sync();
    job.staging->settle();
}

void SubscriptionManager::reportImported(Fetched& fetched)
{
    fetched.staging.reset();
    const QString host = logHost(QUrl(fetched.url));
    const int imported = int(fetched.paths.size());
    emit logLine(QStringLiteral("subscription %1: %2 servers (%3 skipped)")
                     .arg(host, QString::number(imported), QString::number(fetched.skipped)));
    emit toastRequested(importedText(imported), 4500, false);
    if (fetched.beyondLimit > 0) {
        emit logLine(QStringLiteral("subscription %1: %2 more servers left out, over the limit of %3")
                         .arg(host, QString::number(fetched.beyondLimit),
                              QString::number(ServerStaging::kMaxServers)));
        emit toastRequested(ServerStaging::limitText(), 6000, true);
    }
    finishFetch(fetched.url, Outcome::Imported, imported, fetched.skipped);
}

// The new files are written and recorded first and the old ones deleted
// last, so a failure at any step leaves the previous servers usable.
void SubscriptionManager::switchList(Fetched& fetched)
{
    const QStringList& oldPaths = fetched.oldPaths;
    // Entries of missing files stay in the setting unless old servers are replaced.
    ServerCatalog::Batch batch(store_->catalog());
    // Sets, not list scans: both sides may hold thousands of paths. The
    // replaced ones go first, so only the others are looked up on disk.
    const QSet<QString> replaced(oldPaths.begin(), oldPaths.end());
    QStringList list = store_->catalog()->listed();
    if (!oldPaths.isEmpty() && list.isEmpty()) list = store_->serverFiles(); // the current file alone
    list.removeIf([&replaced](const QString& path) { return replaced.contains(path); });
    if (!oldPaths.isEmpty()) list = existingFiles(list);
    QSet<QString> listed(list.begin(), list.end());
    for (const QString& path : std::as_const(fetched.paths)) {
        if (!listed.contains(path)) list << path;
        listed.insert(path);
    }
    // The current server moves to its replacement before the old one leaves the list.
    keepCurrentServerValid(oldPaths, fetched);
    // The new profiles as written: the lists need not unseal them again.
    store_->catalog()->remember(fetched.written);
    fetched.written.clear();
    store_->saveServerList(list);
    const QSet<QString> kept(fetched.paths.begin(), fetched.paths.end());
    fetched.stale = oldPaths;
    fetched.stale.removeIf([&kept](const QString& path) { return kept.contains(path); });
}

namespace {

// The new server that stands for `old`: same address and name, else the first.
QString replacementFor(const QJsonObject& old, const QStringList& paths, const QList<QJsonObject>& profiles)
{
    const QString host = profileHost(old);
    const QString name = old.value(QLatin1String("serverName")).toString();
    for (int i = 0; i < profiles.size(); ++i) {
        if (profileHost(profiles.at(i)) == host &&
            profiles.at(i).value(QLatin1String("serverName")).toString() == name)
            return paths.at(i);
    }
    return paths.first();
}

} // namespace

void SubscriptionManager::keepCurrentServerValid(const QStringList& oldPaths, Fetched& fetched)
{
    // Runs while the old files still exist, so the current one can be read.
    const QString current = store_->serverConfigPath();
    const QString last = store_->catalog()->lastConfig();
    if (oldPaths.contains(current)) {
        const QString next = replacementFor(store_->profile(current), fetched.paths, fetched.profiles);
        store_->catalog()->setCurrent(next);
        fetched.replacedFrom = current;
        fetched.replacedTo = next;
    } else if (!last.isEmpty() && oldPaths.contains(last)) {
        store_->catalog()->setLastConfig(
            replacementFor(store_->profile(last), fetched.paths, fetched.profiles));
    }
}

int SubscriptionManager::updateSubscriptions()
{
    int started = 0;
    for (const QJsonValue& value : ::loadSubscriptions()) {
        const QJsonObject record = value.toObject();
        if (importSubscription(record.value(QLatin1String("url")).toString(),
                               record.value(QLatin1String("name")).toString()))
            ++started;
    }
    return started;
}

bool SubscriptionManager::deleteSubscription(const QString& id, QString* error)
{
    QMutexLocker locked(&recordsLock_);
    const QJsonArray records = ::loadSubscriptions();
    QJsonArray kept;
    QStringList doomed;
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        const QJsonValue stored = record.value(QLatin1String("id"));
        const QString text = stored.isDouble() ? QString::number(stored.toInteger()) : stored.toString();
        if (text == id)
            doomed << textList(record.value(QLatin1String("serverPaths")));
        else
            kept.append(record);
    }
    QString ignored;
    if (!saveSubscriptions(kept, error ? error : &ignored)) return false;
    locked.unlock();
    ServerCatalog::Batch batch(store_->catalog());
    QStringList list = store_->serverFiles();
    for (const QString& path : doomed)
        list.removeAll(path);
    store_->saveServerList(list);
    removeFiles(doomed);
    emit serversChanged();
    emit subscriptionsChanged();
    return true;
}

QStringList SubscriptionManager::expiryWarnings(qint64 nowSeconds) const
{
    QStringList warnings;
    for (const QJsonValue& value : ::loadSubscriptions()) {
        const QJsonObject record = value.toObject();
        const qint64 expire = storedInteger(record.value(QLatin1String("expire")));
        const QString name = record.value(QLatin1String("name")).toString();
        if (expire <= 0) continue;
        if (expire < nowSeconds) {
            warnings << t("Subscription %1 has expired", "Подписка %1 истекла").arg(name);
        } else if (expire - nowSeconds < kWarnSeconds) {
            const QString days = QString::number((expire - nowSeconds) / kDaySeconds + 1);
            warnings << t("Subscription %1 expires in %2 days", "Подписка %1 истекает через %2 дн.")
                            .arg(name, days);
        }
    }
    return warnings;
}

void SubscriptionManager::checkSubscriptionExpiry()
{
    for (const QString& text : expiryWarnings(QDateTime::currentSecsSinceEpoch()))
        emit toastRequested(text, 6000, true);
}

bool SubscriptionManager::autoUpdateOn() const
{
    return settings_->value(QStringLiteral("subscriptionAutoUpdate"), false).toBool();
}

void SubscriptionManager::onStartupSubscriptionCheck()
{
    checkSubscriptionExpiry();
    if (autoUpdateOn()) updateSubscriptions();
}

void SubscriptionManager::onSubscriptionTimer()
{
    if (autoUpdateOn()) updateSubscriptions();
}
