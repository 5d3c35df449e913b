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
    buffer.append(bytes);
    QList<QByteArray> frames;
    qsizetype start = 0;
    for (qsizetype nl = buffer.indexOf('\n'); nl >= 0; nl = buffer.indexOf('\n', start)) {
        const QByteArray frame = buffer.mid(start, nl - start).trimmed();
        if (!frame.isEmpty()) frames.append(frame);
        start = nl + 1;
    }
    buffer.remove(0, start);
    return frames;
}

} // namespace OrvoProto
