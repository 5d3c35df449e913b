// QR symbols of share texts, encoded by qrcodegen at the low error-correction
// level (the library may raise it when the version stays the same). The
// library throws; nothing leaves this wrapper but sizes and images. Images
// stay in memory: a QR code of a full-access share holds the server password.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The symbol's width in modules plus one margin module on each side; 0 when
// no QR version holds the text.
int qrSize(const QString& text);

// The code as a square image of about `targetSize` pixels (a whole number of
// pixels per module, at least 1): dark modules black on `background`, one
// module of margin. A null image when the text does not fit.
QImage renderQrImage(const QString& text, int targetSize, const QColor& background = Qt::white);
