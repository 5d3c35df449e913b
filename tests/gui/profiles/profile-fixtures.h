// Readers shared by the profile tests: fixture files and inline JSON texts.
#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace OrvoTest {

// A file under tests/data/profiles; empty when it cannot be read.
inline QString fixture(const char* name)
{
    QFile file(QStringLiteral(ORVO_TEST_DATA_DIR "/profiles/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace OrvoTest
