// Byte counts as the log pages show them, and the size lines of the logging
// page's two stream rows.
#pragma once

#include <QString>

// "%1 B" below 1 KiB, whole "%1 KB" below 1 MiB (halves away from zero), "%1 MB"
// with one decimal above; in the Russian interface "Б", "КБ", "МБ" and the
// Russian separators.
QString formattedSize(qint64 bytes);

// The size of the file at `path`; 0 when it cannot be opened.
qint64 logFileSize(const QString& path);

// "Connection events · <size>" and "App events · <size>".
QString tunnelSizeLine(qint64 bytes);
QString appSizeLine(qint64 bytes);
