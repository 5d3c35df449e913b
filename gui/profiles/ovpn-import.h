// OpenVPN client configurations (.ovpn with the certificates and key inline)
// read into an OpenVPN connection profile: server, transport and PEM blocks only.
#pragma once

#include <QJsonObject>
#include <QString>

bool parseOvpnConfig(const QString& text, QJsonObject& profile, QString& error);

// The trimmed content of the first <tag>…</tag> block (case-sensitive), or empty.
QString tagBlock(const QString& text, const QString& tag);
