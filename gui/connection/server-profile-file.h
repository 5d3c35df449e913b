// Strict reading of a server file for the code that writes it back. A file
// that exists but cannot be opened, unsealed (another account's key, a
// damaged blob) or parsed is an error, never an empty profile: writing an
// empty or merged-only profile over it would lose the server's keys.
#pragma once

#include <QJsonObject>
#include <QString>

// True with `profile` filled; false with `error` (an English reason) otherwise.
bool readServerProfile(const QString& path, QJsonObject* profile, QString* error);
