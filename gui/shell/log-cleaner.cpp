#include "gui/shell/log-cleaner.h"

#include "gui/base/text-translation.h"
#include "gui/shell/interface-logs.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

constexpr qint64 kHeadBytes = 4096;

TunnelLogSnapshot snapshot(const QString& path)
{
    TunnelLogSnapshot shot;
    QFile file(path);
    shot.size = QFileInfo(path).size();
    if (file.open(QIODevice::ReadOnly)) shot.head = file.read(kHeadBytes);
    return shot;
}

// Once the file no longer begins with its old start, the old content is gone:
// the service may already have written its "logs cleaned" line to the emptied
// file, so a size alone would not tell.
bool clearedSince(const TunnelLogSnapshot& before, const TunnelLogSnapshot& now)
{
    if (now.size == 0) return true;
    if (!before.head.isEmpty() && !now.head.isEmpty()) return !now.head.startsWith(before.head);
    return now.size < before.size;
}

} // namespace

ClearLogsQuestion clearLogsQuestion()
{
    return {t("Clear all logs?", "Очистить все логи?"),
            t("App and tunnel logs will be deleted from the device and can't be restored",
              "Логи приложения и туннеля будут удалены с устройства и не могут быть восстановлены"),
            t("Clear", "Очистить"), t("Cancel", "Отменить")};
}

LogCleaner::LogCleaner(ServiceLogSender* sender, QObject* parent)
    : QObject(parent), sender(sender), checkTimer(new QTimer(this))
{
    checkTimer->setInterval(kServiceCheckMs);
    connect(checkTimer, &QTimer::timeout, this, &LogCleaner::checkService);
}

void LogCleaner::start()
{
    if (running) return;
    running = true;
    failures.clear();
    clearAppLog();
    askService();
}

void LogCleaner::clearAppLog()
{
    const QString path = appLogPath();
    if (!QFileInfo::exists(path)) return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failures << t("the app log cannot be emptied (%1)", "лог приложения не очищается (%1)")
                        .arg(file.errorString());
        return;
    }
    file.close();
    const qint64 left = QFileInfo(path).size();
    if (left != 0)
        failures << t("the app log still holds %1 bytes", "в логе приложения осталось байт: %1").arg(left);
}

void LogCleaner::askService()
{
    tunnelBefore = snapshot(tunnelLogPath());
    if (tunnelBefore.size <= 0) {
        QTimer::singleShot(0, this, &LogCleaner::finish); // nothing to clear there
        return;
    }
    QString why = QStringLiteral("no service link");
    if (!sender || !sender->sendCleanLogs(&why)) {
        failures << t("the service cannot be reached to clear the tunnel log (%1)",
                      "служба недоступна, лог туннеля не очищен (%1)")
                        .arg(why);
        QTimer::singleShot(0, this, &LogCleaner::finish);
        return;
    }
    checksLeft = kServiceWaitMs / kServiceCheckMs;
    checkTimer->start();
}

void LogCleaner::checkService()
{
    if (clearedSince(tunnelBefore, snapshot(tunnelLogPath()))) {
        checkTimer->stop();
        finish();
        return;
    }
    if (--checksLeft > 0) return;
    checkTimer->stop();
    failures << t("the service did not clear the tunnel log", "служба не очистила лог туннеля");
    finish();
}

void LogCleaner::finish()
{
    running = false;
    if (failures.isEmpty()) {
        emit finished(true, t("Logs have been cleaned up", "Логи очищены"));
        return;
    }
    emit finished(
        false,
        t("Logs were not cleared: %1", "Логи не очищены: %1").arg(failures.join(QStringLiteral("; "))));
}
