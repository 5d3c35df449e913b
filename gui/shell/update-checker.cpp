/*
 * Runs two chains of asynchronous steps. A check fetches the manifest, evaluates it and ends in an
 * offer, a toast or, when silent, nothing; a download streams the installer into a temporary file,
 * verifies it, keeps it and launches it. Both use get() for their requests and a
 * BoundedReplyReader for the answer. The two meet only through the updateAvailable signal: whoever
 * receives the offer calls downloadUpdate() with its address and digest.
 */
#include "gui/shell/update-checker.h"

#include "gui/base/settings-keys.h"
#include "gui/base/text-translation.h"
#include "gui/shell/bounded-reply-reader.h"
#include "platform/user-temp-dir.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSettings>
#include <QTemporaryFile>

namespace {

bool startDetached(const QString& program, QString* error)
{
    // An object rather than the static call, because errorString() is needed when the start fails.
    QProcess process;
    process.setProgram(program);
    if (process.startDetached()) return true;
    *error = process.errorString();
    return false;
}

QString failedCheckText()
{
    return t("Update check failed — try again later", "Не удалось проверить обновления — попробуйте позже");
}

QString failedDownloadText()
{
    return t("Update download failed", "Не удалось скачать обновление");
}

} // namespace

// The launcher and both endpoints get working defaults here, so the setters are needed only to
// replace them.
UpdateChecker::UpdateChecker(QObject* parent)
    : QObject(parent), launcher(startDetached),
      primaryEndpoint(QString::fromLatin1(OrvoSettings::kPrimaryUpdateEndpoint)),
      fallbackEndpoint(QString::fromLatin1(kFallbackUpdateEndpoint))
{
}

void UpdateChecker::setEndpoints(const QString& primary, const QString& fallback)
{
    primaryEndpoint = primary;
    fallbackEndpoint = fallback;
}

void UpdateChecker::checkForUpdates(bool silent)
{
    // The setting wins over the built-in address; onManifestReply() later compares the address
    // used with the primary one to decide about the fallback.
    const QString url = QSettings().value(QStringLiteral("updateUrl"), primaryEndpoint).toString();
    fetchUpdateManifest(url, silent, true);
}

void UpdateChecker::startupCheck()
{
    // A missing setting counts as off, so nothing is requested at start-up until the user has
    // turned it on.
    if (QSettings().value(QStringLiteral("updateCheck"), false).toBool()) checkForUpdates(true);
}

void UpdateChecker::fetchUpdateManifest(const QString& url, bool silent, bool allowFallback)
{
    // Tested before any request goes out. A refused address ends the check here and does not lead
    // to the fallback.
    if (!isHttpsUrl(QUrl(url))) {
        log(QStringLiteral("update check refused: %1 is not an https address").arg(url));
        if (!silent) emit toast(failedCheckText(), 5000, true);
        return;
    }
    if (!silent) emit toast(t("Checking for updates…", "Проверяем обновления…"), 2500, false);
    QNetworkReply* reply = get(url, kManifestTimeoutMs);
    auto* body = new BoundedReplyReader(reply, kMaxManifestBytes);
    // The lambda copies its values because the parameters are gone when the reply finishes. With
    // `this` as context, the connection ends if the checker is destroyed first.
    connect(reply, &QNetworkReply::finished, this,
            [=, this] { onManifestReply(reply, body, url, silent, allowFallback); });
}

void UpdateChecker::onManifestReply(QNetworkReply* reply, BoundedReplyReader* body, const QString& url,
                                    bool silent, bool allowFallback)
{
    // Deleted later, not now, because this runs inside the reply's own finished signal.
    reply->deleteLater();
    body->drain();
    if (body->tooLarge() || reply->error() != QNetworkReply::NoError) {
        // Going over the limit aborts the transfer, which also leaves an error on the reply;
        // asking for the size first logs the real cause.
        const QString why =
            body->tooLarge() ? QStringLiteral("the manifest is larger than %1 bytes").arg(kMaxManifestBytes)
                             : reply->errorString();
        log(QStringLiteral("update check failed: %1").arg(why));
        // Only the primary address has a fallback, so a different `updateUrl` fails at once.
        // Passing false limits the chain to two requests: primary, fallback, then the error toast.
        if (allowFallback && url == primaryEndpoint) {
            fetchUpdateManifest(fallbackEndpoint, silent, false);
            return;
        }
        if (!silent) emit toast(failedCheckText(), 5000, true);
        return;
    }
    evaluateManifest(body->body(), silent);
}

void UpdateChecker::evaluateManifest(const QByteArray& body, bool silent)
{
    const UpdateManifest manifest = parseUpdateManifest(body);
    // An offer needs both an address and a higher version; an equal version ends here too.
    if (manifest.url.isEmpty() || !isNewerVersion(manifest.version, appVersion)) {
        if (!silent)
            emit toast(t("You have the latest version of ORVO VPN", "У вас последняя версия ORVO VPN"), 4000,
                       false);
        return;
    }
    // Tested before the offer, so the user is not shown an update that downloadUpdate() would
    // refuse.
    if (!isHttpsUrl(QUrl(manifest.url))) {
        log(QStringLiteral("update refused: the download address %1 is not https").arg(manifest.url));
        if (!silent) emit toast(failedCheckText(), 5000, true);
        return;
    }
    emit updateAvailable(UpdateOffer{manifest});
}

void UpdateChecker::downloadUpdate(const QString& url, const QString& sha256)
{
    if (!isHttpsUrl(QUrl(url))) {
        log(QStringLiteral("update download refused: %1 is not an https address").arg(url));
        emit toast(failedDownloadText(), 5000, true);
        emit downloadFinished(false);
        return;
    }
    QString error;
    // Opened before the request, so a folder that cannot be written to costs no download.
    QTemporaryFile* file = openInstallerFile(&error);
    if (!file) {
        log(QStringLiteral("update not saved: %1").arg(error));
        emit toast(t("Cannot save the update", "Не удалось сохранить обновление"), 5000, true);
        emit downloadFinished(false);
        return;
    }
    emit toast(t("Downloading update…", "Скачиваем обновление…"), 4000, false);
    QNetworkReply* reply = get(url, kDownloadTimeoutMs);
    file->setParent(reply); // gone with the reply unless kept
    auto* body = new BoundedReplyReader(reply, installerLimit);
    body->streamTo(file);
    connect(reply, &QNetworkReply::downloadProgress, this, &UpdateChecker::downloadProgress);
    // The file is the reply's child, so the captured pointer stays valid until the handler has run
    // and the reply is deleted.
    connect(reply, &QNetworkReply::finished, this,
            [=, this] { onUpdateDownloaded(reply, body, file, sha256); });
}

// The common end for failures found after the transfer; the toast goes out before
// downloadFinished, as the signal promises.
void UpdateChecker::failDownload(const QString& logLine, const QString& toastText, int toastMs)
{
    log(logLine);
    emit toast(toastText, toastMs, true);
    emit downloadFinished(false);
}

void UpdateChecker::onUpdateDownloaded(QNetworkReply* reply, BoundedReplyReader* body, QTemporaryFile* file,
                                       const QString& sha256)
{
    reply->deleteLater();
    body->drain();
    file->setAutoRemove(true); // whatever fails below leaves no file behind
    // The reader's own verdicts come before the reply's error, since an aborted transfer would
    // otherwise be logged as a plain network failure.
    if (body->tooLarge())
        return failDownload(QStringLiteral("update download failed: the installer is larger than %1 bytes")
                                .arg(installerLimit),
                            failedDownloadText(), 5000);
    if (body->writeFailed()) {
        return failDownload(QStringLiteral("update not saved: %1").arg(body->writeError()),
                            t("Cannot save the update", "Не удалось сохранить обновление"), 5000);
    }
    if (reply->error() != QNetworkReply::NoError)
        return failDownload(QStringLiteral("update download failed: %1").arg(reply->errorString()),
                            failedDownloadText(), 5000);
    // An empty digest is refused, not skipped. Case is ignored because "AB12" and "ab12" are the
    // same hexadecimal value.
    if (sha256.isEmpty() || body->sha256Hex().compare(sha256, Qt::CaseInsensitive) != 0) {
        return failDownload(QStringLiteral("update sha256 mismatch"),
                            t("Update failed integrity check — discarded",
                              "Обновление не прошло проверку целостности — отклонено"),
                            6000);
    }
    QString path;
    QString error;
    // On success this has deleted `file`, so from here on only `path` may be used.
    if (!keepInstaller(file, &path, &error)) {
        return failDownload(QStringLiteral("update not saved: %1").arg(error),
                            t("Cannot save the update", "Не удалось сохранить обновление"), 5000);
    }
    install(path);
}

// A fresh name in the private 0700 folder: nobody else can swap the file
// between the check and the start. Owner-only from the start.
QTemporaryFile* UpdateChecker::openInstallerFile(QString* error)
{
    const QString folder = OrvoPlatform::userTempDir(error);
    if (folder.isEmpty()) return nullptr;
    // QTemporaryFile replaces the six X with random characters when it opens the file.
    auto* file = new QTemporaryFile(folder + QStringLiteral("/ORVO-Update-XXXXXX"));
    file->setAutoRemove(true);
    if (file->open()) return file;
    *error = file->errorString();
    // On failure nothing is handed out; on success the caller owns the file and must give it a
    // parent or delete it.
    delete file;
    return nullptr;
}

bool UpdateChecker::keepInstaller(QTemporaryFile* file, QString* path, QString* error)
{
    // Flushing first brings out write errors still hidden in the buffer, such as a full disk. The
    // execute right is what lets the file be started.
    const bool kept =
        file->flush() && file->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!kept) {
        *error = file->errorString();
        return false;
    }
    *path = file->fileName();
    // Must come before the delete, whose destructor would otherwise remove the installer from
    // disk. The name was copied above for the same reason.
    file->setAutoRemove(false);
    delete file; // only the object's end closes a temporary file's descriptor, and a program
                 // cannot start while a descriptor writes to it
    return true;
}

void UpdateChecker::install(const QString& path)
{
    log(QStringLiteral("update downloaded, launching installer"));
    QString error;
    // Calling an empty std::function throws, so a cleared launcher is treated as a failed start.
    if (!launcher || !launcher(path, &error)) {
        log(QStringLiteral("update installer did not start: %1").arg(error));
        // Automatic removal was switched off by keepInstaller(), so the file has to be removed by
        // hand.
        QFile::remove(path);
        emit toast(t("The update installer did not start", "Установщик обновления не запустился"), 5000,
                   true);
        emit downloadFinished(false);
        return;
    }
    // The result is announced before the quit, so listeners can still react to it.
    emit downloadFinished(true);
    emit quitRequested();
}

QNetworkAccessManager* UpdateChecker::manager()
{
    // `network` is a QPointer: if a shared manager is destroyed it turns null, and the next
    // request makes one owned by this object.
    if (!network) network = new QNetworkAccessManager(this);
    return network;
}

QNetworkReply* UpdateChecker::get(const QString& url, int timeoutMs)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kUserAgent));
    // Qt counts the time without any transfer, not the total, so a slow download that keeps moving
    // may take longer than this.
    request.setTransferTimeout(timeoutMs);
    // Never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // When none was set, the request keeps Qt's default TLS settings.
    if (sslConfig) request.setSslConfiguration(*sslConfig);
    return manager()->get(request);
}

void UpdateChecker::log(const QString& line)
{
    if (logSink) logSink(line);
}
