#include "gui/provisioning/qr-code.h"

#include <QByteArray>

#include <algorithm>
#include <exception>
#include <optional>
#include <qrcodegen.hpp>
#include <vector>

namespace {

using qrcodegen::QrCode;
using qrcodegen::QrSegment;

std::optional<QrCode> encoded(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    try {
        // The text encoder stops at a NUL byte; such a text goes in byte mode whole.
        if (bytes.contains('\0')) {
            const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
            return QrCode::encodeBinary(data, QrCode::Ecc::LOW);
        }
        return QrCode::encodeText(bytes.constData(), QrCode::Ecc::LOW);
    } catch (const std::exception&) {
        // data_too_long, or anything else the library refuses.
        return std::nullopt;
    }
}

} // namespace

int qrSize(const QString& text)
{
    const std::optional<QrCode> code = encoded(text);
    return code ? code->getSize() + 2 : 0;
}

QImage renderQrImage(const QString& text, int targetSize, const QColor& background)
{
    const std::optional<QrCode> code = encoded(text);
    if (!code) return {};
    const int modules = code->getSize() + 2;
    const int scale = qMax(1, targetSize / modules);
    QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
    image.fill(background);
    const QRgb dark = qRgb(0, 0, 0);
    for (int y = 0; y < code->getSize(); ++y) {
        for (int x = 0; x < code->getSize(); ++x) {
            if (!code->getModule(x, y)) continue;
            for (int row = 0; row < scale; ++row) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine((y + 1) * scale + row));
                std::fill(line + (x + 1) * scale, line + (x + 2) * scale, dark);
            }
        }
    }
    return image;
}
