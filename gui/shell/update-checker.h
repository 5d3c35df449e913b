// The update check and download. Asks the manifest address (setting
// `updateUrl`, else the built-in primary endpoint, and the fallback endpoint
// once when the primary fails), offers a newer version, downloads the
// installer, checks its SHA-256 against the manifest's digest, saves it under
// a fresh name in the user's private temporary folder, marks it executable and
// starts it; the interface then quits. Only https is ever requested; a digest
// that is empty or does not match runs nothing. Neither answer is ever held
// whole: the manifest is read up to 1 MiB, the installer streamed into its
// file up to 512 MiB with the digest taken on the way; more aborts the
// transfer. Toasts, the offer sheet and the quit are the page glue's, through
// the signals.
#pragma once

#include "gui/shell/update-manifest.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <optional>

class BoundedReplyReader;
class QNetworkReply;
class QTemporaryFile;

class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    static constexpr int kManifestTimeoutMs = 15000;
    static constexpr int kDownloadTimeoutMs = 120000;
    static constexpr qint64 kMaxManifestBytes = 1024 * 1024;
    static constexpr qint64 kMaxInstallerBytes = 512LL * 1024 * 1024;
    static constexpr char kUserAgent[] = "ORVO/1.0";

    explicit UpdateChecker(QObject* parent = nullptr);

    // The window's shared manager (not owned); one of our own is made on
    // first use when none is set.
    void setNetworkManager(QNetworkAccessManager* manager) { network = manager; }
    // The TLS settings of every request (tests trust their own CA here).
    void setSslConfiguration(const QSslConfiguration& config) { sslConfig = config; }
    // The built-in endpoints (tests point them at a local server).
    void setEndpoints(const QString& primary, const QString& fallback);
    void setAppVersion(const QString& version) { appVersion = version; }
    // The most an installer may be (tests take a smaller one).
    void setInstallerLimit(qint64 bytes) { installerLimit = bytes; }

    // Application-log lines ("update check failed: ...", "update sha256 mismatch").
    std::function<void(const QString&)> logSink;
    // Starts the saved installer detached, without arguments; false with the
    // reason. The default runs the file itself.
    std::function<bool(const QString& program, QString* error)> launcher;

    // A check of the `updateUrl` manifest; silent shows nothing but an offer.
    void checkForUpdates(bool silent);
    // The start-up check: a silent one when `updateCheck` is on.
    void startupCheck();
    void fetchUpdateManifest(const QString& url, bool silent, bool allowFallback);
    // The offer was taken: download, verify, save and start the installer.
    void downloadUpdate(const QString& url, const QString& sha256);

signals:
    void toast(const QString& text, int durationMs, bool error);
    void updateAvailable(const UpdateOffer& offer);
    void downloadProgress(qint64 received, qint64 total);
    // Every download ends with one: true once the installer started (the
    // quit follows), false after any failure (its toast came first).
    void downloadFinished(bool installerStarted);
    // The installer started: the interface quits.
    void quitRequested();

private:
    QNetworkAccessManager* manager();
    QNetworkReply* get(const QString& url, int timeoutMs);
    void onManifestReply(QNetworkReply* reply, BoundedReplyReader* body, const QString& url, bool silent,
                         bool allowFallback);
    void evaluateManifest(const QByteArray& body, bool silent);
    void onUpdateDownloaded(QNetworkReply* reply, BoundedReplyReader* body, QTemporaryFile* file,
                            const QString& sha256);
    QTemporaryFile* openInstallerFile(QString* error);
    // Closes and keeps the file (it is deleted here); false leaves it to be removed.
    bool keepInstaller(QTemporaryFile* file, QString* path, QString* error);
    void failDownload(const QString& logLine, const QString& toastText, int toastMs);
    void install(const QString& path);
    void log(const QString& line);

    QPointer<QNetworkAccessManager> network;
    std::optional<QSslConfiguration> sslConfig;
    QString primaryEndpoint;
    QString fallbackEndpoint;
    QString appVersion = QString::fromLatin1(kAppVersion);
    qint64 installerLimit = kMaxInstallerBytes;
};
