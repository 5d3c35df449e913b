// Screenshots for people: every page of the main window in both themes,
// written as PNG files to a folder (orvo-gui --screenshots <dir>).
#pragma once

#include <QString>

// Returns 0 when every picture was written, else 1.
int runGallery(const QString& dir);
