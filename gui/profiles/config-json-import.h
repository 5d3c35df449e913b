// JSON files: a profile in the system's own format, or another client's export
// that lists its servers as "containers" with the configuration each last used.
#pragma once

#include <QJsonObject>
#include <QString>

// True with `profile` filled; false with `error` set. Each container is read
// into a fresh profile, so a container that fails leaves nothing behind.
bool parseConfigJson(const QString& text, QJsonObject& profile, QString& error);
