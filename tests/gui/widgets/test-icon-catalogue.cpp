/*
 * Checks the icons from their SVG text to the pixels drawn from it: the exact markup, numbers
 * outside the catalogue, colours, and the icon placed on a button. Icons are rendered to images
 * and judged by counting visible pixels or by sampling a point that a stroke is known to cross.
 * The last test looks for the icon set's licence text on disk.
 */
#include "gui/widgets/icon-catalogue.h"
#include "widget-test-support.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

class TestIconCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void svgText();
    void outsideNumbersDrawNothing_data();
    void outsideNumbersDrawNothing();
    void everyIconDraws();
    void filledIconsKeepTheirColour_data();
    void filledIconsKeepTheirColour();
    void alphaIsDropped();
    void tintedButtonIcon();
    void licenceBesideTheProgram();
};

namespace {

// Counts each pixel with any alpha at all, faint edges included, so 0 means that nothing whatever
// was drawn.
int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

} // namespace

void TestIconCatalogue::svgText()
{
    // The whole string is compared, so the order of attributes and the spacing are part of what is
    // fixed here.
    QCOMPARE(iconSvg(IconPlus, QColor(250, 250, 250)),
             QStringLiteral(
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 24 24\" "
                 "fill=\"none\" stroke=\"#fafafa\" stroke-width=\"2\" stroke-linecap=\"round\" "
                 "stroke-linejoin=\"round\"><path d=\"M12 5V19\"/><path d=\"M5 12H19\"/></svg>"));
    // An unknown number still gives a well-formed SVG with nothing inside it, because its body is
    // an empty string.
    QVERIFY(iconSvg(40, Qt::red).endsWith(QStringLiteral("stroke-linejoin=\"round\"></svg>")));
    QCOMPARE(iconBody(-1), QString());
    QCOMPARE(iconBody(33), QString());
    QVERIFY(iconBody(IconCheck).startsWith(QStringLiteral("<path d=\"M20 6 9 17l-5-5\"")));
}

void TestIconCatalogue::outsideNumbersDrawNothing_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("size");
    QTest::newRow("33") << 33 << 24;
    QTest::newRow("-1") << -1 << 52;
}

void TestIconCatalogue::outsideNumbersDrawNothing()
{
    QFETCH(int, icon);
    QFETCH(int, size);
    const QPixmap pixmap = makeIcon(icon, Qt::white, size);
    // The pixmap has the full size asked for and is merely clear, so a layout built around it does
    // not shift.
    QCOMPARE(pixmap.size(), QSize(size, size));
    QCOMPARE(pixmap.devicePixelRatio(), 1.0);
    QCOMPARE(opaquePixels(pixmap.toImage()), 0);
}

void TestIconCatalogue::everyIconDraws()
{
    for (int icon = 0; icon < kIconCount; ++icon) {
        const QImage image = makeIcon(icon, QColor(250, 250, 250), 24).toImage();
        // The icon number goes into the message, since a plain loop has no row name to show which
        // one failed.
        QVERIFY2(opaquePixels(image) > 8, qPrintable(QString::number(icon)));
    }
    // A stroke icon in the colour asked for: the plus sign's centre.
    COMPARE_COLOUR(makeIcon(IconPlus, QColor(10, 200, 30), 48).toImage().pixelColor(24, 24),
                   QColor(10, 200, 30), 2);
}

void TestIconCatalogue::filledIconsKeepTheirColour_data()
{
    QTest::addColumn<int>("icon");
    QTest::newRow("split") << int(IconSplit);
    QTest::newRow("news") << int(IconNews);
}

void TestIconCatalogue::filledIconsKeepTheirColour()
{
    QFETCH(int, icon);
    const QImage image = makeIcon(icon, QColor(255, 0, 0), 48).toImage();
    int solid = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Edge pixels are blended with the clear background, so only fully opaque ones are
            // compared.
            if (c.alpha() < 255) continue;
            ++solid;
            // Red was asked for, but these icons have to keep their own fixed grey.
            COMPARE_COLOUR(c, QColor(0xE4, 0xE4, 0xE7), 1);
        }
    }
    // Without this an empty picture would pass, as the loop would have compared nothing.
    QVERIFY(solid > 20);
}

void TestIconCatalogue::alphaIsDropped()
{
    QColor half(200, 100, 50);
    half.setAlphaF(0.5);
    // 200, 100 and 50 are c8, 64 and 32 in hex; the half alpha appears nowhere in the stroke.
    QVERIFY(iconSvg(IconPlus, half).contains(QStringLiteral("stroke=\"#c86432\"")));
    COMPARE_COLOUR(makeIcon(IconPlus, half, 48).toImage().pixelColor(24, 24), QColor(200, 100, 50), 2);
}

void TestIconCatalogue::tintedButtonIcon()
{
    QPushButton button;
    setTintedIcon(&button, IconShare, QColor(250, 250, 250));
    QCOMPARE(button.iconSize(), QSize(28, 22));
    // 28 x 22 at a pixel ratio of 4 gives 112 x 88. The glyph is a square as high as the icon, 22
    // x 4 = 88, and the 6 spare units of width make a gap of 24 pixels.
    const QPixmap pixmap = button.icon().pixmap(QSize(28, 22), 4.0);
    QCOMPARE(pixmap.size(), QSize(112, 88));
    const QImage image = pixmap.toImage();
    // The glyph fills the left 88 x 88; the 24 columns right of it stay clear.
    QCOMPARE(opaquePixels(image.copy(88, 0, 24, 88)), 0);
    QVERIFY(opaquePixels(image.copy(0, 0, 88, 88)) > 200);
}

void TestIconCatalogue::licenceBesideTheProgram()
{
    // The folder is a string macro that the compiler joins to the literal, so it has to be defined
    // when the test is built.
    QFile licence(QStringLiteral(ORVO_BIN_DIR "/LICENSES/lucide-icons.txt"));
    QVERIFY2(licence.open(QIODevice::ReadOnly), qPrintable(licence.fileName()));
    const QByteArray text = licence.readAll();
    QVERIFY(text.contains("ISC License"));
    QVERIFY(text.contains("Lucide Contributors"));
}

QTEST_MAIN(TestIconCatalogue)
#include "test-icon-catalogue.moc"
