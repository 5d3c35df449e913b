// The one check of every writer of the split-tunnel site list (the Add field,
// the file import, the bridge's import text): an entry is trimmed and read as
// the service reads it, and only entries it routes as typed are stored. A
// list holds at most as many entries as the service takes records.
#pragma once

#include "common/site-entry.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

class SiteListRules
{
public:
    static constexpr int kMaxEntries = OrvoProto::kMaxSiteRecords;
    static constexpr int kToastMs = 4000;
    static constexpr int kErrorToastMs = 5000;

    enum class Verdict
    {
        Blank,
        Refused,
        Ok,
    };
    struct Checked
    {
        Verdict verdict = Verdict::Blank;
        QString text; // trimmed
    };
    static Checked check(const QString& typed);

    enum class Added
    {
        Blank,         // nothing typed: nothing to say
        Refused,       // refusedText; the field keeps its text
        Full,          // fullText; the field keeps its text
        Appended,      // the field is cleared
        AlreadyListed, // the list stays; the field is cleared all the same
    };
    // Appends the checked site to `list` unless it is there already (exact text).
    static Added add(QStringList* list, const QString& typed);

    struct Import
    {
        enum class Outcome
        {
            NotArray,      // nothing changes; notArrayText as an error
            NothingUsable, // a non-empty array without one storable entry; nothing changes
            Stored,        // `list` is the list to store
        };
        Outcome outcome = Outcome::NotArray;
        QStringList list;
        int skipped = 0; // entries refused or beyond the limit
        // The toast to show after the import; empty for none.
        QString toast() const;
        bool toastIsError() const { return outcome == Outcome::NotArray; }
    };
    // `entries` added to `current`, or replacing it: each string element
    // checked, new ones appended in file order up to the limit.
    static Import merge(const QStringList& current, const QJsonArray& entries, bool replace);

    // Every entry equal to `site` taken out.
    static QStringList removed(QStringList list, const QString& site);

    static QString refusedText();
    static QString fullText();
    static QString notArrayText();
    static QString nothingUsableText();
    static QString skippedText(int count);
    static QString removeTitle(const QString& site);
    static QString removeText();
    static QString clearTitle();
    static QString clearText();
};
