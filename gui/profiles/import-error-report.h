// What the import error sheet says about a failed import: the title, the body
// with its error code and one sentence per kind of failure, and the boot-log
// line. Texts in the interface language; the log line in English.
#pragma once

#include <QString>

struct ImportErrorReport
{
    int errorCode = 900;
    int kind = 0;
    QString title;
    QString body;
    QString bootLine; // "uni99: import error code=... kind=..."
};

// `maybeLink`: the text went through the link-or-file import, so a text that is
// neither a link nor a readable file reads as an unrecognised format.
ImportErrorReport importErrorReport(const QString& error, bool maybeLink);
