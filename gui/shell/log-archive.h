// The "Save all logs" archive: a ZIP file (PKWARE application note, section
// 4.3) built in memory with two stored entries, "app.log" and "tunnel.log",
// 32-bit sizes and offsets, one time stamp for both entries.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// MS-DOS time and date fields: hours, minutes, seconds / 2; years since 1980,
// month, day.
quint16 dosTime(const QTime& time);
quint16 dosDate(const QDate& date);

// The ZIP (and zlib) CRC-32: reflected 0xEDB88320, start 0xFFFFFFFF, final complement.
quint32 zipCrc32(const QByteArray& data);

// The archive of the two texts (UTF-8), stamped with `at` (local wall-clock time).
QByteArray logsZip(const QString& appText, const QString& tunnelText,
                   const QDateTime& at = QDateTime::currentDateTime());
