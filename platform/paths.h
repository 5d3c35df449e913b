// Where the system keeps its files on this machine.
#pragma once

#include <QString>

namespace OrvoPlatform {

// %ProgramData%\ORVO: /var/lib/orvo, or the folder named by ORVO_PROGRAMDATA.
QString programDataDir();

// The folder that holds the running program (data files ship beside it).
QString applicationDir();

// The named-pipe folder: /run/orvo, or the folder named by ORVO_PIPE_DIR.
QString pipeDir();

// Makes `dir` (and missing parents). Returns false and fills `error` on failure.
bool ensureDir(const QString& dir, QString* error = nullptr);

} // namespace OrvoPlatform
