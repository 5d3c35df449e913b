#include "common/frame-reader.h"

#include <QJsonDocument>

namespace OrvoProto {

QByteArray encodeFrame(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

FrameReader::FrameReader(QObject* parent) : QObject(parent) {}

QList<QByteArray> FrameReader::feed(const QByteArray& bytes)
{
    // The rest kept from the last call holds no "\n": look only at the new bytes,
    // so a peer that trickles a long line does not cost a rescan per chunk.
    const qsizetype scanFrom = buffer.size();
    buffer.append(bytes);
    QList<QByteArray> frames;
    qsizetype start = 0;
    for (qsizetype nl = buffer.indexOf('\n', scanFrom); nl >= 0; nl = buffer.indexOf('\n', start)) {
        const QByteArray frame = buffer.mid(start, nl - start).trimmed();
        if (!frame.isEmpty()) frames.append(frame);
        start = nl + 1;
    }
    buffer.remove(0, start);
    return frames;
}

} // namespace OrvoProto
