/*
 * Stamps each line, keeps the newest ones in memory for views made later, announces it, and then
 * writes it to disk if recording is on.
 */
#include "gui/shell/application-log.h"

#include "gui/base/text-translation.h"
#include "gui/shell/interface-logs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>

ApplicationLog::ApplicationLog(QObject* parent) : QObject(parent) {}

void ApplicationLog::append(const QString& text)
{
    // Read once, so the view and the file show the same second for a line.
    const QDateTime now = QDateTime::currentDateTime();
    const QString line = now.toString(QStringLiteral("hh:mm:ss ")) + text;
    recent.append(line);
    // The 401st line pushes out the first, leaving 400.
    if (recent.size() > kViewBlocks) recent.removeFirst();
    emit lineShown(line);
    if (!QSettings().value(QStringLiteral("loggingEnabled"), false).toBool()) return;
    // The window's log names servers and addresses: this user's only.
    QDir().mkpath(appLogDir());
    QFile::setPermissions(appLogDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Opened and closed per line, never buffered; CR LF on disk.
    QFile file(appLogPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    file.write((stamp + QLatin1Char(' ') + text).toUtf8() + "\r\n");
}

void ApplicationLog::setLoggingEnabled(bool on)
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("loggingEnabled"), on);
        settings.setValue(QStringLiteral("logEnableDate"), on ? QDateTime::currentDateTime() : QDateTime());
    }
    // Comes after the settings are stored, because append() reads loggingEnabled again; sooner,
    // this line would miss the file. Switching off writes no line.
    if (on) append(t("log recording enabled", "запись логов включена"));
}
