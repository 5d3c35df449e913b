#include "gui/provisioning/qr-payload.h"

#include "gui/base/text-translation.h"
#include "gui/provisioning/qr-code.h"

#include <QtEndian>

#include <cmath>

namespace {

constexpr int kLargestCandidate = 2300;
constexpr int kSmallestCandidate = 900;
constexpr int kFallbackPartSize = 800;
constexpr int kMaxModules = 154;

void appendBigEndian32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

int searchPartSize()
{
    for (int n = kLargestCandidate; n >= kSmallestCandidate; n -= 100) {
        const int size = qrSize(shareQrChunk(1, 0, QByteArray(n, 'x')));
        if (size > 0 && size <= kMaxModules) return n;
    }
    return kFallbackPartSize;
}

} // namespace

int shareQrPartSize()
{
    // The same for every payload; the search encodes several large codes.
    static const int size = searchPartSize();
    return size;
}

QString shareQrChunk(int count, int index, const QByteArray& data)
{
    QByteArray record;
    record.reserve(8 + data.size());
    record.append(char(quint16(kShareQrMagic) >> 8)).append(char(kShareQrMagic & 0xff));
    record.append(char(qint8(count))).append(char(qint8(index)));
    appendBigEndian32(record, quint32(data.size()));
    record.append(data);
    return QString::fromLatin1(
        record.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QStringList qrChunks(const QByteArray& data, QString* error)
{
    if (data.isEmpty()) return {};
    const int n = shareQrPartSize();
    const double count = std::ceil(double(data.size()) / n);
    if (count > kMaxShareQrParts) {
        if (error) *error = qrTooManyPartsText();
        return {};
    }
    QStringList parts;
    for (qsizetype index = 0; index * n < data.size(); ++index)
        parts << shareQrChunk(int(count), int(index), data.mid(index * n, n));
    return parts;
}

QString qrTooManyPartsText()
{
    return t("This config is too large even for a series of QR codes. Share the file or copy the connection "
             "settings instead.",
             "Эта конфигурация слишком велика даже для серии QR-кодов. Поделитесь файлом или скопируйте "
             "настройки подключения.");
}
