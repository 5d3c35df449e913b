// A snapshot of the running processes (CreateToolhelp32Snapshot and
// QueryFullProcessImageName) over /proc, see proc(5).
#pragma once

#include "platform/result.h"

#include <QList>
#include <QString>

namespace OrvoPlatform {

// PROCESSENTRY32W subset.
struct ProcessEntry
{
    quint32 pid = 0;
    QString exeName; // file name of the executable (the task name when it has none)
};

class ProcessSnapshot
{
public:
    // Every process, in id order: 0, or 5 / 31 when /proc cannot be read.
    static Result take(QList<ProcessEntry>* out);
    // The full path of the process's executable; empty when it cannot be read
    // (another user's process, a kernel thread, a process that ended).
    static QString imagePath(quint32 pid);
    static quint32 currentProcessId();
};

} // namespace OrvoPlatform
