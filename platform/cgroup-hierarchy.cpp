#include "platform/cgroup-hierarchy.h"

#include <QFile>
#include <QStringList>

namespace OrvoPlatform {

QString CgroupHierarchy::unifiedRoot()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QStringList mounts;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype dash = line.indexOf(" - ");
        const QList<QByteArray> fields = line.left(dash).split(' ');
        if (dash < 0 || fields.size() < 5 || !line.mid(dash + 3).startsWith("cgroup2 ")) continue;
        mounts << QString::fromUtf8(fields[4]);
    }
    const QString wanted = qEnvironmentVariable("ORVO_CGROUP2_ROOT");
    // nftables finds a cgroup by its path below /sys/fs/cgroup.
    for (const QString& candidate :
         wanted.isEmpty() ? QStringList{"/sys/fs/cgroup", "/sys/fs/cgroup/unified"} : QStringList{wanted})
        if (mounts.contains(candidate) && candidate.startsWith(QLatin1String("/sys/fs/cgroup")))
            return candidate;
    return {};
}

} // namespace OrvoPlatform
