// Fixtures written inline and files read back whole: JSON objects from text,
// a file's bytes, and server files unsealed to their profile or stored as
// the current server.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace TestData {

QJsonObject json(const char* text);
// Empty when the file cannot be read.
QByteArray readBytes(const QString& path);
QJsonObject readProfile(const QString& path);

// A server file written, listed and made current, as before the window starts; its path.
QString storeServer(const QJsonObject& profile);

} // namespace TestData
