/*
 * Checks the stated length first and then the real output against the same ceiling, because the
 * prefix is only a claim and the stream may hold more.
 */
#include "gui/profiles/bounded-inflate.h"

#include <zlib.h>

namespace {

quint32 statedLength(const QByteArray& data)
{
    // Bytes 00 00 01 00 give 256; the caller ensures that four bytes are there.
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Inflates the zlib stream into `out`, never past `limit` bytes; see zlib.h.
bool inflateInto(const QByteArray& stream, qsizetype limit, QByteArray* out)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof chunk - z.avail_out);
        // Tested before appending, so `out` stays within `limit`; the overshoot is at most one
        // 16384-byte chunk on the stack.
        if (out->size() + produced > limit) {
            rc = Z_MEM_ERROR;
            break;
        }
        out->append(chunk, produced);
    } // Z_BUF_ERROR here means the input ended before the stream did

    inflateEnd(&z);
    // Only a stream that reached its end counts, so partial output is discarded by the caller.
    return rc == Z_STREAM_END;
}

} // namespace

QByteArray uncompressBounded(const QByteArray& data, qsizetype limit)
{
    if (data.size() <= 4 || qint64(statedLength(data)) > qint64(limit)) return {};
    QByteArray out;
    if (!inflateInto(data.mid(4), limit, &out)) return {};
    return out;
}
