// Separate users for shares: the user id made from the name the owner typed,
// the orvo-server command lines that add and remove a user, and how the tool's
// answer is read. Only the id travels to the server; the name stays here.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// awg, xray, wireguard, ipsec and openvpn (case-sensitive).
bool supportsShareUsers(const QString& protocol);

// 1 to 40 characters: an ASCII letter or digit, then letters, digits, "-", "." or "_".
bool isValidShareUserId(const QString& id);

// Lower case, Cyrillic transliterated, other characters as single "-", at most
// 40 characters; attempt N >= 1 appends "-<N+1>".
QString shareUserId(const QString& name, int attempt);

// Empty when the protocol has no separate users or the id is not valid.
QString userAddCommand(const QString& protocol, const QString& id);
QString userRemoveCommand(const QString& protocol, const QString& id);

// The JSON object between the first "{" and the last "}", else an empty object.
QJsonObject jsonFromOutput(const QByteArray& output);
// Its "error" member as text (empty when absent).
QString outputError(const QByteArray& output);

// True when the add answer holds every member the protocol needs as a
// non-empty text and no "error"; `result` is written only then.
bool parseUserAddOutput(const QString& protocol, const QByteArray& output, QJsonObject& result);

// The tool's error from either stream, else the error output itself.
QString toolErrorText(const QString& out, const QString& err);

// The text for a failed add, from its exit code and both outputs.
QString shareUserErrorText(int exitCode, const QString& out, const QString& err);

// "The server did not create the user: %1".
QString userNotCreatedText(const QString& why);
QString unexpectedAnswerText();
QString cannotManageUsersText();
