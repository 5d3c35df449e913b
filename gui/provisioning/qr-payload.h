// The multi-part QR payload: data cut into parts that each fit one QR code.
// A part is the record magic (int16 1984), part count (int8), part index
// (int8), data length (uint32) and the data, big-endian, written as base64url
// without padding. Count and index are signed bytes, so at most 127 parts.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

constexpr qint16 kShareQrMagic = 1984;
constexpr int kMaxShareQrParts = 127;

// The largest part size, in steps of 100 from 2300, whose full record fits a
// QR code of at most 154 modules with its margin; 1500 with qrcodegen.
int shareQrPartSize();

// The record of one part as base64url text.
QString shareQrChunk(int count, int index, const QByteArray& data);

// The parts of `data`; an empty list for empty data, or with `error` set when
// the data needs more than 127 parts.
QStringList qrChunks(const QByteArray& data, QString* error = nullptr);

// The text shown when a payload is refused for its size.
QString qrTooManyPartsText();
