// Share links of the Xray family and the system's own orvo:// link, each
// turned into one connection profile. The error texts are a contract with
// classifyImportError: their leading words give the import error kind.
#pragma once

#include <QJsonObject>
#include <QString>

// All parsers: true with `profile` filled; false with `error` set (keys written
// before the failure may remain, callers discard the profile then).
bool parseVlessLink(const QString& link, QJsonObject& profile, QString& error);
bool parseVmessLink(const QString& link, QJsonObject& profile, QString& error);
bool parseTrojanLink(const QString& link, QJsonObject& profile, QString& error);
bool parseShadowsocksLink(const QString& link, QJsonObject& profile, QString& error);
// hysteria2://, hy2:// and hysteria:// alike.
bool parseHysteriaLink(const QString& link, QJsonObject& profile, QString& error);
// The profile packed by the share page; it replaces `profile` whole.
bool parseOrvoLink(const QString& link, QJsonObject& profile, QString& error);

// The largest inflated orvo:// payload accepted; anything larger is refused.
constexpr qsizetype kMaxOrvoPayloadBytes = 4 * 1024 * 1024;
