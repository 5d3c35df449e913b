/*
 * Lists processes by reading the numeric folders of /proc, naming each by its executable link or,
 * failing that, its task name. Processes come and go during the walk, so the list is no exact
 * picture of one moment.
 */
#include "platform/process-snapshot.h"

#include "platform/error-codes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <unistd.h>

namespace OrvoPlatform {

Result ProcessSnapshot::take(QList<ProcessEntry>* out)
{
    out->clear();
    QDir proc(QStringLiteral("/proc"));
    if (!proc.exists()) return OrvoError::GenFailure;
    for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const quint32 pid = name.toUInt(&ok);
        // Drops entries such as "sys" or "self", which are not process ids.
        if (!ok || pid == 0) continue;
        QString exe = QFileInfo(imagePath(pid)).fileName();
        if (exe.isEmpty()) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            if (!comm.open(QIODevice::ReadOnly)) continue; // ended meanwhile
            exe = QString::fromUtf8(comm.readAll()).trimmed();
        }
        out->append({pid, exe});
    }
    // entryList() sorts by name, which puts "10" before "9"; this gives numeric order.
    std::sort(out->begin(), out->end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return OrvoError::Success;
}

QString ProcessSnapshot::imagePath(quint32 pid)
{
    QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    // The kernel adds this 10-character suffix once the executable's file is unlinked, for example
    // by an upgrade while it runs.
    if (target.endsWith(QLatin1String(" (deleted)"))) target.chop(10);
    return target;
}

quint32 ProcessSnapshot::currentProcessId()
{
    return quint32(::getpid());
}

} // namespace OrvoPlatform
