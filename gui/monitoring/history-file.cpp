/*
 * Loads and saves one keyed JSON object per file and converts its 64-bit numbers.
 */
#include "gui/monitoring/history-file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <cmath>

QJsonObject HistoryFile::read(const QString& path, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // A failed parse, a missing key or a value of another type each yields an empty object here.
    return QJsonDocument::fromJson(file.readAll()).object().value(key).toObject();
}

bool HistoryFile::write(const QString& path, const QString& key, const QJsonObject& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QJsonDocument(QJsonObject{{key, content}}).toJson(QJsonDocument::Compact));
    // A failed write above also surfaces here: commit() then returns false and the old file stays.
    return file.commit();
}

qint64 HistoryFile::toInt64(const QJsonValue& value, qint64 fallback)
{
    if (!value.isDouble()) return fallback;
    const double d = std::trunc(value.toDouble());
    // 2^63: doubles at or beyond it do not fit; converting them is undefined.
    constexpr double kLimit = 9223372036854775808.0;
    // -2^63 itself fits, hence the strict lower test.
    if (!std::isfinite(d) || d >= kLimit || d < -kLimit) return fallback;
    return qint64(d);
}
