#include "gui/shell/interface-logs.h"

#include "platform/crash-signals.h"
#include "platform/emergency-record.h"
#include "platform/file-access.h"
#include "platform/paths.h"
#include "platform/user-temp-dir.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>
#include <exception>

namespace {

constexpr qint64 kBootLogLimit = 0x200000;
constexpr char kTerminateFile[] = "orvo-gui-terminate.log";

QString tempFile(const QString& name)
{
    const QString folder = OrvoPlatform::userTempDir();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

// Opened and closed per line: nothing is lost when the process dies. Lines end
// in CR LF on disk, like the tunnel log the same pages show. One open, write
// and close: the start-up writes a few dozen lines before its first frame.
void appendLine(const QString& path, const QString& text)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    OrvoPlatform::FileAccess::appendNoFollow(path, (stamp + QLatin1Char(' ') + text).toUtf8() + "\r\n");
}

// Drops a leading partial line, or without a line feed a partial character.
QByteArray fromLineStart(QByteArray block)
{
    const qsizetype feed = block.indexOf('\n');
    if (feed >= 0) return block.mid(feed + 1);
    qsizetype skip = 1;
    if (block.size() >= 2) {
        while (skip < block.size() && (static_cast<uchar>(block.at(skip)) & 0xC0) == 0x80)
            ++skip;
    }
    return block.mid(skip);
}

} // namespace

QString bootLogPath()
{
    return tempFile(QStringLiteral("orvo-gui-boot.log"));
}

void bootLog(const QString& text)
{
    const QString path = bootLogPath();
    if (path.isEmpty()) return;
    if (QFileInfo(path).size() > kBootLogLimit) {
        QFile::remove(path + QStringLiteral(".1"));
        QFile::rename(path, path + QStringLiteral(".1"));
    }
    appendLine(path, text);
}

QString terminateLogPath()
{
    return tempFile(QString::fromLatin1(kTerminateFile));
}

void installTerminateHandlers()
{
    OrvoPlatform::prepareEmergencyRecord(QFile::encodeName(OrvoPlatform::userTempDir()), kTerminateFile);
    std::set_terminate(onTerminate);
    OrvoPlatform::CrashSignals::onAbort(onAbortSignal);
}

void emergencyLog(const char* tag)
{
    OrvoPlatform::writeEmergencyRecord(tag);
}

void onTerminate()
{
    emergencyLog("terminate");
}

void onAbortSignal(int)
{
    std::_Exit(3);
}

QString appLogDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/log");
}

QString appLogPath()
{
    return appLogDir() + QStringLiteral("/orvo-gui.log");
}

QString tunnelLogPath()
{
    return OrvoPlatform::programDataDir() + QStringLiteral("/tunnel-daemon.log");
}

QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

QString readFileTail(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const qint64 size = file.size();
    if (limit < 0) return {};
    if (limit >= size) return QString::fromUtf8(file.readAll());
    // One byte more than asked, so a line starting right at the cut stays whole.
    file.seek(size - limit - 1);
    return QString::fromUtf8(fromLineStart(file.read(limit + 1)));
}

bool expireLogRecording()
{
    QSettings settings;
    if (!settings.value(QStringLiteral("loggingEnabled"), false).toBool()) return false;
    const QDateTime since = settings.value(QStringLiteral("logEnableDate")).toDateTime();
    if (!since.isValid() || since.daysTo(QDateTime::currentDateTime()) <= 13) return false;
    settings.setValue(QStringLiteral("loggingEnabled"), false);
    settings.setValue(QStringLiteral("logEnableDate"), QDateTime());
    QFile::remove(appLogPath());
    return true;
}
