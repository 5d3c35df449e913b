// Small JSON helpers shared by the importers and the protocol code.
#pragma once

#include <QJsonObject>
#include <QString>

// Copies every key of `overlay` into `target`, replacing values under the same key.
void applyJsonOverlay(QJsonObject& target, const QJsonObject& overlay);

// Inserts `value` under `key` only when it is not empty; an existing value stays otherwise.
void putIfNotEmpty(QJsonObject& target, const QString& key, const QString& value);

// The decimal integer in `text`, or 0 when it is not one.
int decimalOrZero(const QString& text);
