// Taking the logs off the machine: the proposed file names, saving one stream
// or both as an archive (written whole or not at all), and the text the
// viewer's Copy puts on the clipboard. The page asks for the file name with
// its Save dialog and shows the outcome's toast.
#pragma once

#include <QDateTime>
#include <QString>

// "ORVO VPN-logs-<stamp>.zip" for "all", else "ORVO VPN-<stream>-<stamp>.log";
// the stamp is yyyyMMdd-HHmmss local time.
QString defaultLogName(const QString& stream, const QDateTime& now = QDateTime::currentDateTime());
// The Documents folder + "/" + defaultLogName(stream).
QString proposedLogPath(const QString& stream);

// The Save dialog's caption and filters.
QString saveDialogCaption();
QString logFileFilter();
QString archiveFileFilter();

struct LogSaveOutcome
{
    bool saved = false;
    // "Logs file saved", or "Failed to save logs. Try again later" (an error toast).
    QString toast;
    // Why it failed, for the application log; empty when saved.
    QString error;
};

// Writes `data` to `path` through a save file: the target is replaced only
// once every byte is on disk. False with the reason otherwise.
bool writeLogFile(const QString& path, const QByteArray& data, QString* error);

// The whole file of a stream ("tunnel", else the application log) to `target`.
// The source is read before the target is touched, so saving a log onto
// itself keeps it.
LogSaveOutcome exportLog(const QString& stream, const QString& target);
// Both logs as the archive of logsZip.
LogSaveOutcome saveAllLogs(const QString& target);

// The clipboard text for the viewer's text: past 524,288 characters the last
// 524,288, starting after their first line feed when they have one.
QString clipboardLogText(const QString& viewerText);
// "Copied", shown with the accent look.
QString copiedToastText();
