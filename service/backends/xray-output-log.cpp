#include "service/backends/xray-output-log.h"

#include "platform/child-process.h"
#include "platform/file-access.h"
#include "service/core/service-log.h"

#include <QDateTime>

void XrayOutputLog::append(const QByteArray& bytes)
{
    QMutexLocker guard(&lock);
    OrvoService::rotateLogFile(file, OrvoService::kDaemonLogLimit);
    OrvoPlatform::FileAccess::appendNoFollow(file, bytes, OrvoService::kProgramLogMode);
}

void XrayOutputLog::appendLine(const QString& text)
{
    append((QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + text).toUtf8() + "\r\n");
}

void XrayOutputLog::pump(OrvoPlatform::ChildProcess& child)
{
    // Whole lines only, so a roll-over never splits one across the two files.
    char buffer[16384];
    QByteArray pending;
    for (qint64 n; (n = child.readOutput(buffer, sizeof buffer)) > 0;) {
        pending.append(buffer, int(n));
        const qsizetype end = pending.lastIndexOf('\n') + 1;
        if (end == 0 && pending.size() < 65536) continue;
        const qsizetype cut = end > 0 ? end : pending.size();
        append(pending.left(cut));
        pending.remove(0, cut);
    }
    if (!pending.isEmpty()) append(pending);
}
