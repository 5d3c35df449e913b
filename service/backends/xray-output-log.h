// A log file that an outside program's output is appended to (the xray
// host's, tun2socks's): rolled over to one ".1" generation past 5 MiB before
// a write, as the service log is, with one lock per file object around the
// check, the roll-over and the write.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

namespace OrvoPlatform {
class ChildProcess;
}

class XrayOutputLog
{
public:
    explicit XrayOutputLog(const QString& path) : file(path) {}

    void append(const QByteArray& bytes);
    // "<local ISO date-time> <text>\r\n", for the writer's own lines.
    void appendLine(const QString& text);
    // Copies the child's captured output here until it ends.
    void pump(OrvoPlatform::ChildProcess& child);

    QString path() const { return file; }

private:
    QString file;
    QMutex lock;
};
