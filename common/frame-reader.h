// Control frames: one compact JSON object plus "\n" per frame, UTF-8.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>

namespace OrvoProto {

// The compact JSON text of `object` followed by "\n".
QByteArray encodeFrame(const QJsonObject& object);

// Cuts one byte stream into frames; belongs to exactly one stream.
class FrameReader : public QObject
{
    Q_OBJECT
public:
    // A peer that sends more than this without a newline is not speaking our protocol.
    static constexpr qsizetype kMaxPendingBytes = 1 << 20;

    explicit FrameReader(QObject* parent = nullptr);

    // Appends `bytes` and returns the complete frames now available, trimmed,
    // empty lines skipped. Bytes after the last "\n" wait for the next call.
    QList<QByteArray> feed(const QByteArray& bytes);

    // True when the unterminated rest exceeds kMaxPendingBytes.
    bool overLimit() const { return buffer.size() > kMaxPendingBytes; }

private:
    QByteArray buffer;
};

} // namespace OrvoProto
