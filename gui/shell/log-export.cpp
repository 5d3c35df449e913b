#include "gui/shell/log-export.h"

#include "gui/base/text-translation.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/log-archive.h"

#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr qsizetype kCopyLimit = 0x80000;

LogSaveOutcome saveOutcome(const QString& target, const QByteArray& data)
{
    LogSaveOutcome outcome;
    outcome.saved = writeLogFile(target, data, &outcome.error);
    outcome.toast = outcome.saved ? t("Logs file saved", "Файл логов сохранён")
                                  : t("Failed to save logs. Try again later",
                                      "Не удалось сохранить логи. Попробуйте позже");
    return outcome;
}

} // namespace

QString defaultLogName(const QString& stream, const QDateTime& now)
{
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (stream == QLatin1String("all")) return QStringLiteral("ORVO VPN-logs-%1.zip").arg(stamp);
    return QStringLiteral("ORVO VPN-%1-%2.log").arg(stream, stamp);
}

QString proposedLogPath(const QString& stream)
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') +
           defaultLogName(stream);
}

QString saveDialogCaption()
{
    return t("Save", "Сохранить");
}

QString logFileFilter()
{
    return t("Logs files (*.log)", "Файлы логов (*.log)");
}

QString archiveFileFilter()
{
    return t("Archive files (*.zip)", "Файлы архивов (*.zip)");
}

bool writeLogFile(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.write(data) != data.size() || !file.commit()) {
        // An uncommitted save file is discarded: the target stays as it was.
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

LogSaveOutcome exportLog(const QString& stream, const QString& target)
{
    const QString source = stream == QLatin1String("tunnel") ? tunnelLogPath() : appLogPath();
    return saveOutcome(target, readFile(source).toUtf8());
}

LogSaveOutcome saveAllLogs(const QString& target)
{
    const QString tunnel = readFile(tunnelLogPath());
    const QString app = readFile(appLogPath());
    return saveOutcome(target, logsZip(app, tunnel));
}

QString clipboardLogText(const QString& viewerText)
{
    if (viewerText.size() <= kCopyLimit) return viewerText;
    QString text = viewerText.right(kCopyLimit);
    const qsizetype feed = text.indexOf(QLatin1Char('\n'));
    if (feed >= 0) text.remove(0, feed + 1);
    return text;
}

QString copiedToastText()
{
    return t("Copied", "Скопировано");
}
