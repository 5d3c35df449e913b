// The DNS servers the kill switch leaves reachable ("killSwitchDnsExceptions"):
// IPv4 addresses as typed after trimming, in the order added, without exact
// repeats. Every writer checks an address with the profile validator's own
// rule, so a stored address is never refused at connect.
#pragma once

#include "gui/settings/list-file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class DnsExceptions
{
public:
    static constexpr int kToastMs = 4000;

    static QStringList stored();
    static void store(const QStringList& addresses);
    static bool isAddress(const QString& text);

    enum class Added
    {
        Blank,         // nothing typed: nothing happens
        Refused,       // invalidText; the field keeps its text
        Appended,      // stored; the field is cleared
        AlreadyListed, // stored unchanged; the field is cleared
    };
    static Added add(const QString& typed);
    // Every copy of `address`, also those other writers put there.
    static void remove(const QString& address);

    struct Import
    {
        enum class Outcome
        {
            Unreadable,    // the file could not be opened: nothing happens, nothing is said
            NothingUsable, // noValidText; the list stays
            Stored,
        };
        Outcome outcome = Outcome::Unreadable;
        int taken = 0; // valid distinct addresses of the file
    };
    static Import importFile(const QString& path, bool replace);
    static Import importText(const QByteArray& json, bool replace);
    static bool exportFile(const QString& path, QString* error);

    static FileDialogSpec openDialog();
    static FileDialogSpec saveDialog(const QString& documentsDir);

    static QString title();
    static QString explanation();
    static QString placeholder();
    static QString emptyText();
    static QString invalidText();
    static QString noValidText();
    static QString importedText();
    static QString deleteTitle(const QString& address);
};
