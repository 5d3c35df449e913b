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

// The content of a file, recognised by what it holds: own or exported JSON, an
// orvo:// link, a WireGuard/OWG .conf or an OpenVPN .ovpn text.
bool parseConfigContent(const QString& text, QJsonObject& profile, QString& error);

// The file dialog's filter for connection settings files.
QString importFileFilter();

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
