// Where the system keeps its files on this machine.
#pragma once

#include "platform/result.h"

#include <QString>

namespace OrvoPlatform {

// %ProgramData%\ORVO: /var/lib/orvo, or the folder named by ORVO_PROGRAMDATA.
QString programDataDir();

// The folder that holds the running program (data files ship beside it).
QString applicationDir();

// The named-pipe folder: /run/orvo, or the folder named by ORVO_PIPE_DIR.
QString pipeDir();

// Makes `dir` (and missing parents); "cannot create folder <dir>" on failure.
Result ensureDir(const QString& dir);

} // namespace OrvoPlatform
