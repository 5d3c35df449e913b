// One step of following a growing log file: the whole lines appended since a
// byte position. The log viewer polls with it and the mobile log view answers
// with it, so both cut lines and notice a cleared file alike.
#pragma once

#include <QString>

struct LogTailStep
{
    qint64 pos = 0;     // where the next step starts
    QString delta;      // the new whole lines, trimmed; empty when none arrived
    bool reset = false; // the file shrank (cleared or replaced): `pos` is its size
};

// From `pos` to the last line feed of the file at `path` (a file that cannot
// be opened has size 0). A trailing partial line stays unread until its line
// feed arrives; a position past the end resets to the file's size.
LogTailStep readLogTail(const QString& path, qint64 pos);
