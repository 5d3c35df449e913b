#include "gui/shell/update-checker.h"

#include "gui/base/settings-keys.h"
#include "gui/base/text-translation.h"
#include "platform/user-temp-dir.h"

#include <QCryptographicHash>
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
    const QString url = QSettings().value(QStringLiteral("updateUrl"), primaryEndpoint).toString();
    fetchUpdateManifest(url, silent, true);
}

void UpdateChecker::startupCheck()
{
    if (QSettings().value(QStringLiteral("updateCheck"), false).toBool()) checkForUpdates(true);
}

void UpdateChecker::fetchUpdateManifest(const QString& url, bool silent, bool allowFallback)
{
    if (!isHttpsUrl(QUrl(url))) {
        log(QStringLiteral("update check refused: %1 is not an https address").arg(url));
        if (!silent) emit toast(failedCheckText(), 5000, true);
        return;
    }
    if (!silent) emit toast(t("Checking for updates…", "Проверяем обновления…"), 2500, false);
    QNetworkReply* reply = get(url, kManifestTimeoutMs);
    connect(reply, &QNetworkReply::finished, this,
            [=, this] { onManifestReply(reply, url, silent, allowFallback); });
}

void UpdateChecker::onManifestReply(QNetworkReply* reply, const QString& url, bool silent, bool allowFallback)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        log(QStringLiteral("update check failed: %1").arg(reply->errorString()));
        if (allowFallback && url == primaryEndpoint) {
            fetchUpdateManifest(fallbackEndpoint, silent, false);
            return;
        }
        if (!silent) emit toast(failedCheckText(), 5000, true);
        return;
    }
    evaluateManifest(reply->readAll(), silent);
}

void UpdateChecker::evaluateManifest(const QByteArray& body, bool silent)
{
    const UpdateManifest manifest = parseUpdateManifest(body);
    if (manifest.url.isEmpty() || !isNewerVersion(manifest.version, appVersion)) {
        if (!silent)
            emit toast(t("You have the latest version of ORVO VPN", "У вас последняя версия ORVO VPN"), 4000,
                       false);
        return;
    }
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
    emit toast(t("Downloading update…", "Скачиваем обновление…"), 4000, false);
    QNetworkReply* reply = get(url, kDownloadTimeoutMs);
    connect(reply, &QNetworkReply::downloadProgress, this, &UpdateChecker::downloadProgress);
    connect(reply, &QNetworkReply::finished, this, [=, this] { onUpdateDownloaded(reply, sha256); });
}

void UpdateChecker::onUpdateDownloaded(QNetworkReply* reply, const QString& sha256)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        log(QStringLiteral("update download failed: %1").arg(reply->errorString()));
        emit toast(failedDownloadText(), 5000, true);
        emit downloadFinished(false);
        return;
    }
    const QByteArray body = reply->readAll();
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    if (sha256.isEmpty() || digest.compare(sha256, Qt::CaseInsensitive) != 0) {
        log(QStringLiteral("update sha256 mismatch"));
        emit toast(t("Update failed integrity check — discarded",
                     "Обновление не прошло проверку целостности — отклонено"),
                   6000, true);
        emit downloadFinished(false);
        return;
    }
    QString path;
    QString error;
    if (!saveInstaller(body, &path, &error)) {
        log(QStringLiteral("update not saved: %1").arg(error));
        emit toast(t("Cannot save the update", "Не удалось сохранить обновление"), 5000, true);
        emit downloadFinished(false);
        return;
    }
    install(path);
}

// A fresh name in the private 0700 folder: nobody else can swap the file
// between the check and the start.
bool UpdateChecker::saveInstaller(const QByteArray& body, QString* path, QString* error)
{
    const QString folder = OrvoPlatform::userTempDir(error);
    if (folder.isEmpty()) return false;
    QTemporaryFile file(folder + QStringLiteral("/ORVO-Update-XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open()) {
        *error = file.errorString();
        return false;
    }
    const bool written = file.write(body) == body.size() && file.flush() &&
                         file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!written) *error = file.errorString();
    file.close();
    if (!written) file.remove();
    *path = file.fileName();
    return written;
}

void UpdateChecker::install(const QString& path)
{
    log(QStringLiteral("update downloaded, launching installer"));
    QString error;
    if (!launcher || !launcher(path, &error)) {
        log(QStringLiteral("update installer did not start: %1").arg(error));
        QFile::remove(path);
        emit toast(t("The update installer did not start", "Установщик обновления не запустился"), 5000,
                   true);
        emit downloadFinished(false);
        return;
    }
    emit downloadFinished(true);
    emit quitRequested();
}

QNetworkAccessManager* UpdateChecker::manager()
{
    if (!network) network = new QNetworkAccessManager(this);
    return network;
}

QNetworkReply* UpdateChecker::get(const QString& url, int timeoutMs)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kUserAgent));
    request.setTransferTimeout(timeoutMs);
    // Never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (sslConfig) request.setSslConfiguration(*sslConfig);
    return manager()->get(request);
}

void UpdateChecker::log(const QString& line)
{
    if (logSink) logSink(line);
}
