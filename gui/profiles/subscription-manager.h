// Subscriptions: a provider's list of share links fetched over HTTPS, turned
// into server files, and the record of which servers each subscription brought.
// A refresh replaces the servers of the last successful fetch; the window's
// start-up check and 6-hour timer call the slots below. Links are parsed,
// sealed, written and recorded on a worker thread, the list is switched on
// the GUI thread in one change, and the settings file and the old files are
// written and removed on a worker again; the page and the window hear about
// progress through the signals.
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSettings;
class QThread;
class ServerStore;
struct SubscriptionUsage;

class SubscriptionManager : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Imported,
        Refused,     // not an https URL: nothing was requested
        FetchFailed, // transport, TLS, time-out, HTTP status or size
        NoServers,   // the answer held no usable link
        SaveFailed,  // the new servers could not be recorded; the old ones stay
    };
    Q_ENUM(Outcome)

    static constexpr int kRefreshIntervalMs = 21600000; // 6 h, the window's timer
    static constexpr int kStartupCheckDelayMs = 4000;
    static constexpr int kTransferTimeoutMs = 30000;
    static constexpr qint64 kMaxBodyBytes = 4 * 1024 * 1024;
    static constexpr char kUserAgent[] = "ORVO/1.0";

    // `store` and `settings` belong to the window and outlive this object.
    SubscriptionManager(ServerStore* store, QSettings* settings, QObject* parent = nullptr);
    ~SubscriptionManager() override;

    // The window's shared manager (not owned); one of our own is made on first use otherwise.
    void setNetworkAccessManager(QNetworkAccessManager* manager);
    // TLS settings for every request (the trusted CAs); the system's defaults otherwise.
    void setTlsConfiguration(const QSslConfiguration& configuration);

    // Starts one fetch and returns true, or refuses a URL that is not https
    // (toast, log line, no request) and returns false.
    bool importSubscription(const QString& url, const QString& name);
    // The handling of a fetched answer: links to server files, the record, the
    // list. The links are staged on a worker thread, so a long list never
    // holds the window; fetchFinished tells the outcome.
    void importBody(const QString& url, const QString& name, const QByteArray& userInfo,
                    const QByteArray& body);
    // Fetches every stored subscription again, all at once; the number started.
    int updateSubscriptions();
    // Removes the record `id` and deletes its servers' files. False with `error`
    // when the records cannot be saved: then nothing is deleted.
    bool deleteSubscription(const QString& id, QString* error = nullptr);

    QJsonArray loadSubscriptions() const;
    int fetchesInFlight() const { return inFlight_.size(); }
    bool isFetching(const QString& url) const { return inFlight_.contains(url); }

    // One toast text per record that has expired or ends within 3 days.
    QStringList expiryWarnings(qint64 nowSeconds) const;

    // Texts the page shows as they are.
    static QString insecureUrlText();
    static QString importedText(int servers);

public slots:
    void checkSubscriptionExpiry();
    // The window's single shot after start: expiry toasts, then the refresh when on.
    void onStartupSubscriptionCheck();
    // Each tick of the 6-hour timer: the refresh when "subscriptionAutoUpdate" is on.
    void onSubscriptionTimer();

signals:
    void fetchStarted(const QString& url);
    void fetchProgress(const QString& url, qint64 received, qint64 total);
    // Links staged so far of a fetched answer's `total` (at most the limit).
    void stagingProgress(const QString& url, int done, int total);
    void fetchFinished(const QString& url, SubscriptionManager::Outcome outcome, int imported, int skipped);
    void subscriptionsChanged(); // the page's list
    void serversChanged();       // the drawer and the servers page
    // The current server's file was replaced by a refresh (before serversChanged);
    // a tunnel that is up stays as it is until the user reconnects.
    void currentServerReplaced(const QString& oldPath, const QString& newPath);
    void toastRequested(const QString& text, int milliseconds, bool error);
    // English lines for the application log; they name the URL's host only.
    void logLine(const QString& line);

private:
    struct Fetched;
    QNetworkAccessManager* network();
    void watchReply(QNetworkReply* reply, const QString& url, const QString& name);
    void handleReply(QNetworkReply* reply, const QString& url, const QString& name);
    void runOffThread(std::function<void()> work, std::function<void()> done);
    void stageAll(Fetched& job);
    void reportStaging(const QString& url, int done, int total);
    void finishImport(const std::shared_ptr<Fetched>& job);
    void settle(Fetched& job);
    void reportImported(Fetched& job);
    void finishFetch(const QString& url, Outcome outcome, int imported = 0, int skipped = 0);
    void refuse(const QString& url);
    void record(Fetched& job);
    void restoreRecord(const Fetched& job);
    void switchList(Fetched& fetched);
    void keepCurrentServerValid(const QStringList& oldPaths, Fetched& fetched);
    bool autoUpdateOn() const;

    ServerStore* store_;
    QSettings* settings_;
    QNetworkAccessManager* network_ = nullptr;
    std::optional<QSslConfiguration> tls_;
    QHash<QString, int> inFlight_; // URL -> fetches under way
    QList<QThread*> workers_;
    QList<std::shared_ptr<Fetched>> staging_; // on a worker, not listed yet
    QList<std::shared_ptr<Fetched>> listed_;  // listed, the list not on disk yet
    QMutex recordsLock_;                      // the records file: one writer at a time
    std::atomic<bool> stopping_{false};
};
