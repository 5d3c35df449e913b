/*
 * Small helpers for filling profile objects and reading numbers; decimalOrZero() gives 0 for "0"
 * and for unreadable text alike, so callers cannot tell them apart.
 */
#include "gui/profiles/json-helpers.h"

void applyJsonOverlay(QJsonObject& target, const QJsonObject& overlay)
{
    for (auto it = overlay.begin(); it != overlay.end(); ++it)
        target.insert(it.key(), it.value());
}

void putIfNotEmpty(QJsonObject& target, const QString& key, const QString& value)
{
    if (!value.isEmpty()) target.insert(key, value);
}

int decimalOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}
