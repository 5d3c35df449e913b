// One road from an input text to a connection profile: the dispatch by scheme
// or file content, the classification of failures, and the naming of new servers.
#pragma once

#include <QJsonObject>
#include <QString>

// Where an input text came from. Only text the user typed or picked may name a
// local file; a QR code, a subscription or a received link never opens one.
enum class InputOrigin
{
    Received,
    UserTyped,
};

// The input as given (callers trim it): a share link, or with InputOrigin::UserTyped
// also the path of a file recognised by its content. True with `profile` filled.
bool parseConfig(const QString& input, QJsonObject& profile, QString& error,
                 InputOrigin origin = InputOrigin::Received);

struct ImportErrorInfo
{
    int errorCode = 900; // 901 for kind 1
    int kind = 0;        // 0 to 14; 0 for a text no rule knows
    QString detail;      // kinds 8 and 9: the quoted transport or security
};

ImportErrorInfo classifyImportError(const QString& error);

// The text between the first apostrophe and the next one; empty without both.
QString quotedPart(const QString& text);

// What kind of input failed, for the log: never the input itself, which may
// hold keys or passwords.
QString importFailureLogLine(const QString& input, const QString& error);

// Gives an unnamed profile that has an address the numbered name `number`;
// a profile without serverIpv4AddrIn keeps whatever name it has.
void nameImportedProfile(QJsonObject& profile, int number);
