#include "gui/profiles/pages/qr-image-decoder.h"

#include "gui/base/text-translation.h"

#include <QImage>
#include <QImageReader>
#include <QLibrary>

#include <zbar.h>

namespace {

void fail(QString* error, const char* text)
{
    if (error) *error = QString::fromLatin1(text);
}

// zbar's calls, loaded the first time a picture is scanned: the window's
// start then maps none of zbar, nor the camera and JPEG libraries it needs.
struct Zbar
{
    decltype(&zbar::zbar_image_scanner_create) scannerCreate = nullptr;
    decltype(&zbar::zbar_image_scanner_destroy) scannerDestroy = nullptr;
    decltype(&zbar::zbar_image_scanner_set_config) scannerSetConfig = nullptr;
    decltype(&zbar::zbar_image_create) imageCreate = nullptr;
    decltype(&zbar::zbar_image_destroy) imageDestroy = nullptr;
    decltype(&zbar::zbar_image_set_format) imageSetFormat = nullptr;
    decltype(&zbar::zbar_image_set_size) imageSetSize = nullptr;
    decltype(&zbar::zbar_image_set_data) imageSetData = nullptr;
    decltype(&zbar::zbar_scan_image) scanImage = nullptr;
    decltype(&zbar::zbar_image_first_symbol) firstSymbol = nullptr;
    decltype(&zbar::zbar_symbol_get_data) symbolData = nullptr;
    decltype(&zbar::zbar_symbol_get_data_length) symbolDataLength = nullptr;
    bool complete = false;
};

template <typename Call> bool resolve(QLibrary& library, const char* name, Call& call)
{
    call = reinterpret_cast<Call>(library.resolve(name));
    return call != nullptr;
}

// Null when the library or one of its calls is missing.
const Zbar* zbarLibrary()
{
    static const Zbar calls = [] {
        Zbar z;
        // Loaded for good: a QLibrary leaves its library mapped when it goes.
        QLibrary library(QStringLiteral("zbar"), 0);
        if (!library.load()) return z;
        bool ok = resolve(library, "zbar_image_scanner_create", z.scannerCreate);
        ok &= resolve(library, "zbar_image_scanner_destroy", z.scannerDestroy);
        ok &= resolve(library, "zbar_image_scanner_set_config", z.scannerSetConfig);
        ok &= resolve(library, "zbar_image_create", z.imageCreate);
        ok &= resolve(library, "zbar_image_destroy", z.imageDestroy);
        ok &= resolve(library, "zbar_image_set_format", z.imageSetFormat);
        ok &= resolve(library, "zbar_image_set_size", z.imageSetSize);
        ok &= resolve(library, "zbar_image_set_data", z.imageSetData);
        ok &= resolve(library, "zbar_scan_image", z.scanImage);
        ok &= resolve(library, "zbar_image_first_symbol", z.firstSymbol);
        ok &= resolve(library, "zbar_symbol_get_data", z.symbolData);
        ok &= resolve(library, "zbar_symbol_get_data_length", z.symbolDataLength);
        z.complete = ok;
        return z;
    }();
    return calls.complete ? &calls : nullptr;
}

// The first QR symbol zbar decodes in a grey image, or a null string.
QString scanGrey(const Zbar& zbar, const QImage& grey, bool* outOfMemory)
{
    using namespace zbar; // zbar.h puts its C interface there for C++
    QByteArray pixels;
    pixels.reserve(qsizetype(grey.width()) * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    zbar_image_scanner_t* scanner = zbar.scannerCreate();
    zbar_image_t* image = zbar.imageCreate();
    if (!scanner || !image) {
        if (scanner) zbar.scannerDestroy(scanner);
        if (image) zbar.imageDestroy(image);
        *outOfMemory = true;
        return {};
    }
    zbar.scannerSetConfig(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar.scannerSetConfig(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    // Payload bytes as they are, not guessed into another text encoding.
    zbar.scannerSetConfig(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    zbar.imageSetFormat(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar.imageSetSize(image, unsigned(grey.width()), unsigned(grey.height()));
    zbar.imageSetData(image, pixels.constData(), unsigned(pixels.size()), nullptr);
    QString text;
    if (zbar.scanImage(scanner, image) > 0) {
        const zbar_symbol_t* symbol = zbar.firstSymbol(image);
        if (symbol) text = QString::fromUtf8(zbar.symbolData(symbol), int(zbar.symbolDataLength(symbol)));
        if (text.isNull()) text = QLatin1String("");
    }
    zbar.imageDestroy(image);
    zbar.scannerDestroy(scanner);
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
    const Zbar* zbar = zbarLibrary();
    if (!zbar) {
        fail(error, "no QR decoder");
        return false;
    }
    bool outOfMemory = false;
    const QString found = scanGrey(*zbar, grey, &outOfMemory);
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
    if (error == QLatin1String("no QR decoder"))
        return t("QR codes cannot be read: the zbar library is missing",
                 "QR-коды не читаются: нет библиотеки zbar");
    if (error == QLatin1String("image too large") || error == QLatin1String("out of memory"))
        return t("The image is too large to process", "Изображение слишком большое для обработки");
    return t("No QR code found in the image", "QR-код на изображении не найден");
}

QString qrShownLink(const QString& link)
{
    return link.size() > 140 ? link.left(140) + QChar(0x2026) : link;
}
