#include "gui/profiles/pages/qr-image-decoder.h"

#include "gui/base/text-translation.h"

#include <QImage>
#include <QImageReader>

#include <zbar.h>

namespace {

void fail(QString* error, const char* text)
{
    if (error) *error = QString::fromLatin1(text);
}

// The first QR symbol zbar decodes in a grey image, or a null string.
QString scanGrey(const QImage& grey, bool* outOfMemory)
{
    using namespace zbar; // zbar.h puts its C interface there for C++
    QByteArray pixels;
    pixels.reserve(qsizetype(grey.width()) * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_t* image = zbar_image_create();
    if (!scanner || !image) {
        if (scanner) zbar_image_scanner_destroy(scanner);
        if (image) zbar_image_destroy(image);
        *outOfMemory = true;
        return {};
    }
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    // Payload bytes as they are, not guessed into another text encoding.
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(grey.width()), unsigned(grey.height()));
    zbar_image_set_data(image, pixels.constData(), unsigned(pixels.size()), nullptr);
    QString text;
    if (zbar_scan_image(scanner, image) > 0) {
        const zbar_symbol_t* symbol = zbar_image_first_symbol(image);
        if (symbol)
            text = QString::fromUtf8(zbar_symbol_get_data(symbol), int(zbar_symbol_get_data_length(symbol)));
        if (text.isNull()) text = QLatin1String("");
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return text;
}

} // namespace

bool decodeQrImage(const QString& path, QString& text, QString* error)
{
    QImageReader reader(path);
    const QSize stated = reader.size();
    if (stated.isValid() && qint64(stated.width()) * stated.height() > kQrMaxSourcePixels) {
        fail(error, "image too large");
        return false;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        fail(error, "cannot open image");
        return false;
    }
    if (qMax(image.width(), image.height()) > kQrMaxSide)
        image = image.scaled(kQrMaxSide, kQrMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull()) {
        fail(error, "out of memory");
        return false;
    }
    bool outOfMemory = false;
    const QString found = scanGrey(grey, &outOfMemory);
    if (outOfMemory) {
        fail(error, "out of memory");
        return false;
    }
    if (found.isNull()) {
        fail(error, "no QR code found in the image");
        return false;
    }
    text = found;
    return true;
}

QString qrFailureToast(const QString& error)
{
    if (error == QLatin1String("cannot open image"))
        return t("Cannot read the image file", "Не удалось прочитать файл изображения");
    if (error == QLatin1String("image too large") || error == QLatin1String("out of memory"))
        return t("The image is too large to process", "Изображение слишком большое для обработки");
    return t("No QR code found in the image", "QR-код на изображении не найден");
}

QString qrShownLink(const QString& link)
{
    return link.size() > 140 ? link.left(140) + QChar(0x2026) : link;
}
