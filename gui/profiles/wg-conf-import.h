// WireGuard and OWG .conf texts ("[Interface]" and "[Peer]" sections of
// key = value lines) read into a WireGuard-family connection profile.
#pragma once

#include <QJsonObject>
#include <QString>

// True with `profile` filled; keys it held before and that the text does not
// set stay as they were. False with `error` set; OWG keys may already be written.
bool parseWgConf(const QString& text, QJsonObject& profile, QString& error);
