// qUncompress's format (a 4-byte big-endian length, then a zlib stream) read
// with a ceiling, so that a small link cannot inflate into gigabytes.
#pragma once

#include <QByteArray>

// The inflated bytes, or empty when `data` is not in that format, the stream is
// damaged or incomplete, or the result would exceed `limit` bytes.
QByteArray uncompressBounded(const QByteArray& data, qsizetype limit);
