// The interface's own log files: the boot log and the terminate record in the
// per-user temporary folder, the paths of the application and tunnel logs, the
// text readers the log pages share, and the 14-day expiry of log recording.
#pragma once

#include <QString>

// One boot-log line, always written: "<yyyy-MM-ddTHH:mm:ss> <text>". Above 2 MiB
// the file moves to ".1" (one generation) before the line is written.
void bootLog(const QString& text);
// The boot log's path; empty when the per-user folder cannot be had.
QString bootLogPath();

// Prepares the terminate record and installs onTerminate and onAbortSignal.
// Call first thing in main, before the application object exists.
void installTerminateHandlers();
// One terminate record (tag, module base, return addresses).
void emergencyLog(const char* tag);
void onTerminate();
// Ends the process at once with exit code 3.
void onAbortSignal(int signalNumber);
// The terminate record's path for the per-user folder.
QString terminateLogPath();

// <application-local data>/log, its "orvo-gui.log", and the service's tunnel log.
QString appLogDir();
QString appLogPath();
QString tunnelLogPath();

// The whole file as UTF-8; empty when it cannot be opened.
QString readFile(const QString& path);
// At most the last `limit` bytes, starting at a line start (or, without line
// feeds, at a character boundary), as UTF-8; empty when it cannot be opened.
QString readFileTail(const QString& path, qint64 limit);

// Start-up check: recording switched on 14 or more calendar days ago turns off
// (both settings) and the application log file is removed, as the logging page
// promises. Returns true when it switched recording off.
bool expireLogRecording();
