#include "gui/shell/log-tail.h"

#include <QByteArray>
#include <QFile>

LogTailStep readLogTail(const QString& path, qint64 pos)
{
    QFile file(path);
    const qint64 size = file.open(QIODevice::ReadOnly) ? file.size() : 0;
    if (size < pos) return {size, {}, true};
    LogTailStep step{pos, {}, false};
    if (pos == size || !file.seek(pos)) return step;
    QByteArray chunk = file.read(size - pos);
    const qsizetype lastFeed = chunk.lastIndexOf('\n');
    if (lastFeed < 0) return step; // the last line is not complete yet
    chunk.truncate(lastFeed + 1);
    step.pos = pos + chunk.size();
    step.delta = QString::fromUtf8(chunk).trimmed();
    return step;
}
