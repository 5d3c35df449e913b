/*
 * Checks the helpers that widgets draw and label themselves with: fonts, colour mixing, radio
 * marks, animated glides, and texts for sizes and durations. Drawn marks are turned into images
 * and judged by a few chosen pixels, the rest by comparing return values. The application font,
 * the theme and the language flag are global, so a slot that changes one must see that it is put
 * back before the next slot runs. The expected values are worked out by hand and pin rounding and
 * unit limits exactly.
 */
#include "gui/base/formatters.h"
#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/widgets/paint-helpers.h"
#include "widget-test-support.h"

#include <QTest>
#include <QVariantAnimation>

class TestPaintHelpers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(WidgetTest::loadFonts()); }
    // Runs after each test row, failed ones too, so a light row cannot colour the next test. False
    // is the dark theme.
    void cleanup() { WidgetTest::setTheme(false); }
    void referenceFont();
    void mixing_data();
    void mixing();
    void radioMarks_data();
    void radioMarks();
    void protocolMarks();
    void glideContinuesFromCurrent();
    void byteTexts_data();
    void byteTexts();
    void richByteTexts_data();
    void richByteTexts();
    void durations();
};

void TestPaintHelpers::referenceFont()
{
    QFont app = QApplication::font();
    // An unusual spacing on the application font shows where refFont() starts from: with a spacing
    // argument of 0 the 110 % is inherited, with 0.5 it is replaced by an absolute distance in
    // pixels.
    app.setLetterSpacing(QFont::PercentageSpacing, 110);
    QApplication::setFont(app);
    const QFont plain = refFont(22, 600, 0);
    QCOMPARE(plain.pixelSize(), 22);
    QCOMPARE(plain.weight(), QFont::DemiBold);
    QCOMPARE(plain.letterSpacingType(), QFont::PercentageSpacing);
    QCOMPARE(plain.letterSpacing(), 110.0);
    const QFont spaced = refFont(12, 700, 0.5);
    QCOMPARE(spaced.letterSpacingType(), QFont::AbsoluteSpacing);
    QCOMPARE(spaced.letterSpacing(), 0.5);
    QCOMPARE(spaced.family(), QStringLiteral("Inter"));
    // The widened font is global to the run, so the fonts are set up again for the slots that
    // follow.
    WidgetTest::loadFonts();
}

void TestPaintHelpers::mixing_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("t");
    QTest::addColumn<QColor>("mixed");
    // At t = 0 and t = 1 the two ends must come back exactly, without a rounding step.
    QTest::newRow("start") << QColor(10, 20, 30) << QColor(200, 100, 0) << 0.0 << QColor(10, 20, 30);
    QTest::newRow("end") << QColor(10, 20, 30) << QColor(200, 100, 0) << 1.0 << QColor(200, 100, 0);
    // 0 + 255 * 0.5 = 127.5 and 30 - 30 * 0.5 = 15: truncated toward zero.
    QTest::newRow("truncates") << QColor(0, 0, 30, 255) << QColor(255, 255, 0, 0) << 0.5
                               << QColor(127, 127, 15, 127);
    // t is not limited to 0..1: 0 + 100 * 2 = 200, 50 * 2 = 100, 10 * 2 = 20. The values are
    // chosen so that the results stay within 255.
    QTest::newRow("unclamped t") << QColor(0, 0, 0) << QColor(100, 50, 10) << 2.0 << QColor(200, 100, 20);
}

void TestPaintHelpers::mixing()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, t);
    QFETCH(QColor, mixed);
    QCOMPARE(mixColor(a, b, t), mixed);
}

void TestPaintHelpers::radioMarks_data()
{
    QTest::addColumn<bool>("light");
    QTest::newRow("dark") << false;
    QTest::newRow("light") << true;
}

void TestPaintHelpers::radioMarks()
{
    QFETCH(bool, light);
    // Set before anything is drawn or looked up: the marks and the tc() colours they are compared
    // with both depend on the current theme.
    WidgetTest::setTheme(light);
    const QImage on = radioPixmap(true).toImage();
    const QImage off = radioPixmap(false).toImage();
    QCOMPARE(on.size(), QSize(24, 24));
    // The centre pixel is the dot; the one at y = 3 lies in the gap between dot and ring.
    COMPARE_COLOUR(on.pixelColor(12, 12), tc(QColor(253, 186, 116)), 1);
    COMPARE_COLOUR(on.pixelColor(12, 3), tc(QColor(9, 9, 11)), 1);
    // Unselected: the ring alone, nothing inside it.
    QCOMPARE(off.pixelColor(12, 12).alpha(), 0);
    QCOMPARE(off.pixelColor(12, 3).alpha(), 0);
    // The top row cuts through the antialiased ring, so its alpha is only bounded from below and
    // its colour is compared with the alpha left out.
    const QColor ring = off.pixelColor(12, 0);
    QVERIFY(ring.alpha() > 60);
    COMPARE_COLOUR(QColor(ring.red(), ring.green(), ring.blue()), tc(QColor(228, 228, 231)), 2);

    // The drawer's marks differ when unselected: their inside is filled with the base colour where
    // the other kind is transparent.
    const QImage drawerOn = radioIcon(true).toImage();
    const QImage drawerOff = radioIcon(false).toImage();
    COMPARE_COLOUR(drawerOn.pixelColor(12, 12), paletteColor(kAccentLight), 1);
    COMPARE_COLOUR(drawerOff.pixelColor(12, 12), paletteColor(kBgBase), 1);
    COMPARE_COLOUR(drawerOff.pixelColor(12, 3), paletteColor(kBgBase), 1);
}

void TestPaintHelpers::protocolMarks()
{
    // The argument is a state: 0 is active, 1 installed but not active, 2 not installed. State 1
    // looks like an unselected radio, a ring around a clear centre.
    const QImage active = protoRadioPixmap(0).toImage();
    COMPARE_COLOUR(active.pixelColor(12, 12), tc(QColor(253, 186, 116)), 1);
    COMPARE_COLOUR(active.pixelColor(12, 3), tc(QColor(16, 16, 18)), 1);
    const QImage installed = protoRadioPixmap(1).toImage();
    QCOMPARE(installed.pixelColor(12, 12).alpha(), 0);
    QVERIFY(installed.pixelColor(12, 0).alpha() > 60);
    // Not installed: the download glyph, whose arrow runs down the middle.
    const QImage missing = protoRadioPixmap(2).toImage();
    QCOMPARE(missing.size(), QSize(24, 24));
    QVERIFY(missing.pixelColor(12, 8).alpha() > 200);
}

void TestPaintHelpers::glideContinuesFromCurrent()
{
    QVariantAnimation anim;
    anim.setDuration(150);
    double value = 0;
    // The lambda keeps value at what the animation last reported. The second glide starts from
    // that number, so a missed update would show as a jump.
    QObject::connect(&anim, &QVariantAnimation::valueChanged,
                     [&value](const QVariant& v) { value = v.toDouble(); });
    glideTo(&anim, value, 1.0);
    QCOMPARE(anim.state(), QAbstractAnimation::Running);
    // Time is moved by hand, so the test does not wait. 75 of 150 ms is the middle; the bounds 0.3
    // and 0.7 leave room for an easing curve.
    anim.setCurrentTime(75);
    // A copy is needed because value goes on changing once the second glide has started.
    const double halfway = value;
    QVERIFY(halfway > 0.3 && halfway < 0.7);
    // Reversed mid-way: from where it stands, not from the far end.
    glideTo(&anim, value, 0.0);
    QCOMPARE(anim.startValue().toDouble(), halfway);
    QCOMPARE(anim.endValue().toDouble(), 0.0);
    QCOMPARE(anim.state(), QAbstractAnimation::Running);
    anim.setCurrentTime(150);
    QCOMPARE(value, 0.0);
}

void TestPaintHelpers::byteTexts_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("text");
    // Units step by 1024. Bytes have no decimals, KB and MB one, GB and above two.
    QTest::newRow("0") << 0.0 << "0 B";
    QTest::newRow("1023") << 1023.0 << "1023 B";
    QTest::newRow("1024") << 1024.0 << "1.0 KB";
    QTest::newRow("1.5 MiB") << 1.5 * 1048576 << "1.5 MB";
    QTest::newRow("1.5 GiB") << 1.5 * 1073741824.0 << "1.50 GB";
    QTest::newRow("2 TiB") << 2.0 * 1099511627776.0 << "2.00 TB";
    QTest::newRow("3 PiB") << 3.0 * 1125899906842624.0 << "3.00 PB";
    // 2^60 / 2^50 = 1024, which would call for a further unit; PB is the last one, so the number
    // grows instead.
    QTest::newRow("2^60") << 1152921504606846976.0 << "1024.00 PB";
}

void TestPaintHelpers::byteTexts()
{
    QFETCH(double, bytes);
    QFETCH(QString, text);
    QCOMPARE(formatBytes(bytes), text);
}

void TestPaintHelpers::richByteTexts_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("unit");
    QTest::newRow("0") << 0.0 << "0"
                       << "B";
    QTest::newRow("512") << 512.0 << "512"
                         << "B";
    // The decimals shrink as the number grows, keeping about three digits: 1536 / 1024 gives 1.50,
    // 10240 / 1024 gives 10.0, and 150 has none. Plain bytes are whole numbers.
    QTest::newRow("1.5 KiB") << 1536.0 << "1.50"
                             << "KB";
    QTest::newRow("10 KiB") << 10240.0 << "10.0"
                            << "KB";
    QTest::newRow("150 MiB") << 150.0 * 1048576 << "150"
                             << "MB";
    QTest::newRow("2^60") << 1152921504606846976.0 << "1024"
                          << "PB";
}

void TestPaintHelpers::richByteTexts()
{
    QFETCH(double, bytes);
    QFETCH(QString, number);
    QFETCH(QString, unit);
    // The whole markup is compared, so a changed size or colour fails here too. The space between
    // number and unit belongs to the small span.
    QCOMPARE(formatBytesRich(bytes),
             QStringLiteral("<span style=\"font-size:22px;font-weight:600;\">%1</span>"
                            "<span style=\"font-size:10px;font-weight:600;color:#7C7C7E;\"> %2</span>")
                 .arg(number, unit));
}

void TestPaintHelpers::durations()
{
    QCOMPARE(durationText(0), QStringLiteral("0 s"));
    // Seconds alone are used up to 119; minutes begin at 120, not at 60.
    QCOMPARE(durationText(119), QStringLiteral("119 s"));
    QCOMPARE(durationText(120), QStringLiteral("2 m 0 s"));
    // 3725 = 62 * 60 + 5: minutes are the largest unit and are not turned into hours.
    QCOMPARE(durationText(3725), QStringLiteral("62 m 5 s"));
    uiRussian = 1;
    // The text is kept and the flag reset before comparing, because a failed QCOMPARE leaves the
    // slot at once and the interface would stay Russian for later tests.
    const QString russian = durationText(120);
    uiRussian = 0;
    QCOMPARE(russian, QStringLiteral("2 мин 0 с"));
}

QTEST_MAIN(TestPaintHelpers)
#include "test-paint-helpers.moc"
