// The stand-in for %TEMP%: a private per-user folder, never a fixed name in the
// shared /tmp.
#pragma once

#include <QString>

namespace OrvoPlatform {

// $XDG_RUNTIME_DIR/orvo when the runtime folder is set, else
// $XDG_CACHE_HOME/orvo/temp (~/.cache/orvo/temp), looked up on every call. Made
// with mode 0700 when missing and narrowed to 0700 when wider. Returns an empty
// path and fills `error` when the folder cannot be made, is no directory (a
// symbolic link counts as none) or belongs to another user.
QString userTempDir(QString* error = nullptr);

} // namespace OrvoPlatform
