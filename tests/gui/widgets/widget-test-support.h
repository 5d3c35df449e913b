// Shared by the toolkit's tests: the fonts beside the program, the theme in
// force, and rendering a widget alone onto transparency for pixel probes.
#pragma once

#include "gui/base/theme-palette.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QWidget>

#include <cstdlib>

namespace WidgetTest {

// Inter from build/bin/fonts as the application font, so text lays out alike everywhere.
inline bool loadFonts()
{
    const QString dir = QStringLiteral(ORVO_BIN_DIR "/fonts");
    bool inter = false;
    for (const QString& file : QDir(dir).entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        const int id = QFontDatabase::addApplicationFont(dir + QLatin1Char('/') + file);
        if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Inter")))
            inter = true;
    }
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    QApplication::setFont(font);
    return inter;
}

inline void setTheme(bool light)
{
    lightTheme = light;
    activePalette = light ? &kLightPalette : &kDarkPalette;
}

// The widget and its children painted over transparency, at the screen's ratio
// (logical coordinates through pixelAt).
inline QImage paintAlone(QWidget* widget)
{
    const qreal dpr = widget->devicePixelRatioF();
    QImage image((QSizeF(widget->size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The pixel at logical (x, y), un-premultiplied.
inline QColor pixelAt(const QImage& image, double x, double y)
{
    const qreal dpr = image.devicePixelRatio();
    return image.pixelColor(int(x * dpr), int(y * dpr));
}

// Channels (alpha included) within `tolerance` of each other.
inline bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

inline QByteArray describe(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha())
        .toUtf8();
}

} // namespace WidgetTest

#define COMPARE_COLOUR(actual, expected, tolerance)                                                          \
    QVERIFY2(WidgetTest::near((actual), (expected), (tolerance)),                                            \
             WidgetTest::describe(actual) + " vs " + WidgetTest::describe(expected))
