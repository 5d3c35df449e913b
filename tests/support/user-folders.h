// Private per-user folders for interface tests: settings, data, cache and the
// runtime folder all point inside a temporary folder.
#pragma once

#include <QTemporaryDir>

namespace OrvoTest {

// Points XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR
// (mode 0700) into `root`. Call before the first settings object is opened:
// the settings store fixes its folder on first use.
void isolateUserFolders(const QTemporaryDir& root);

} // namespace OrvoTest
