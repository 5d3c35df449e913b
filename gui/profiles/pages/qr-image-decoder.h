// Reads the first QR code of a picture with zbar, loaded on first use: the picked image file is
// loaded, scaled to fit 2000 x 2000 when larger, turned to 8-bit grey and
// scanned. Decoder error texts are English, for the log; the window turns
// them into the toasts below.
#pragma once

#include <QString>

inline constexpr int kQrMaxSide = 2000;
// A picture whose stated size is beyond this many pixels is refused before
// its pixels are read: it could not be scaled in reasonable memory.
inline constexpr qint64 kQrMaxSourcePixels = 40000000;

// True with `text` the payload of the first code that decodes, read as UTF-8.
// False with *error (when not null) "cannot open image", "out of memory",
// "image too large", "no QR decoder" (zbar missing) or "no QR code found in
// the image".
bool decodeQrImage(const QString& path, QString& text, QString* error);

// The toast for a decoder error text, in the interface language.
QString qrFailureToast(const QString& error);

// The decoded link as the confirmation sheet shows it: at most 140
// characters, then an ellipsis.
QString qrShownLink(const QString& link);
