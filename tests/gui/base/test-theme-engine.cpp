/*
 * Tests how colours are chosen for the dark and light themes. Style text passes through themed(),
 * which replaces @name@ tokens from the active palette and remaps literal colours and corner
 * radii; tc() remaps a painted QColor, and transparentPageQss() builds a whole page sheet. The
 * theme is held in two globals, lightTheme and activePalette, which setTheme() sets directly and
 * loadTheme() sets from the stored setting and, if that says so, the desktop portal. Settings
 * folders and portal belong to the test, so the user's own desktop does not decide the results.
 */
#include "gui/base/settings-keys.h"
#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "tests/support/fake-portal.h"
#include "tests/support/user-folders.h"

#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QTest>

class TestThemeEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { QSettings().clear(); }
    // Runs after each test and data row, a failed one included, so a light theme cannot reach the
    // next test.
    void cleanup() { setTheme(false); }
    void palettes_data();
    void palettes();
    void resolveOnlyWholeTokens();
    void themedText_data();
    void themedText();
    void lightSurfaceStaysLight();
    void paintedColour_data();
    void paintedColour();
    void loadFollowsSetting_data();
    void loadFollowsSetting();
    void displayName_data();
    void displayName();
    void pageSheet();
    void pageSheetLight();

private:
    // Changes the two globals together, as loadTheme() is expected to, so flag and palette agree.
    // No stored setting or portal is involved.
    static void setTheme(bool light)
    {
        lightTheme = light;
        activePalette = light ? &kLightPalette : &kDarkPalette;
    }
    QTemporaryDir root;
    OrvoTest::FakePortal portal;
    bool portalUp = false;
};

void TestThemeEngine::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateUserFolders(root);
    QCoreApplication::setOrganizationName(OrvoSettings::kOrganizationName);
    QCoreApplication::setApplicationName(OrvoSettings::kApplicationName);
    QString why;
    // The outcome is kept, not verified: only loadFollowsSetting() needs the bus, and it skips
    // itself when there is none.
    portalUp = portal.start(root.path(), &why);
}

void TestThemeEngine::palettes_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("dark first") << false << "@textPrimary@"
                                << "#FAFAFA";
    QTest::newRow("dark surface") << false << "@bgSurface@"
                                  << "#141416";
    QTest::newRow("dark destructive") << false << "@statusDestructive@"
                                      << "#E5484D";
    QTest::newRow("dark last") << false << "@glow@"
                               << "#FFC98D";
    QTest::newRow("light first") << true << "@textPrimary@"
                                 << "#0A0A0B";
    QTest::newRow("light surface") << true << "@bgSurface@"
                                   << "#FAFAFA";
    QTest::newRow("light accent") << true << "@accentDefault@"
                                  << "#B45309";
    QTest::newRow("light last") << true << "@glow@"
                                << "#D97706";
}

void TestThemeEngine::palettes()
{
    QFETCH(bool, light);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QCOMPARE(resolveTokens(text, light ? kLightPalette : kDarkPalette), colour);
    QCOMPARE(ThemePalette::kTokenCount, 39);
    QCOMPARE(darkRemapTable().size(), 39);
    QCOMPARE(lightRemapTable().keys().size(), 39);
    // With equal sizes checked above, this one-way look is enough to show that both tables cover
    // the same colours. A colour mapped for dark only would keep its literal value on light.
    for (const QString& key : darkRemapTable().keys())
        QVERIFY2(lightRemapTable().contains(key), qPrintable(key));
}

void TestThemeEngine::resolveOnlyWholeTokens()
{
    // Names are matched whole and by case: bgSurfaceAlt is not read as bgSurface plus a rest, and
    // TextPrimary is unknown. In @nope@bgSurface@ the first pair is no token, so its second @ is
    // free to open the next one, which leaves @nope#141416.
    const QString text =
        QStringLiteral("@bgSurface@ @bgSurfaceAlt@ @TextPrimary@ @nope@ a@b @nope@bgSurface@ @");
    QCOMPARE(resolveTokens(text, kDarkPalette),
             QStringLiteral("#141416 #1C1C1F @TextPrimary@ @nope@ a@b @nope#141416 @"));
    for (int i = 0; i < ThemePalette::kTokenCount; ++i) {
        const QString token = QStringLiteral("@%1@").arg(QLatin1String(ThemePalette::tokenName(i)));
        const QString colour = resolveTokens(token, kLightPalette);
        // A name that cannot be resolved would come back with its @ signs and fail the pattern, as
        // would a lower-case or eight-digit entry.
        QVERIFY2(QRegularExpression(QStringLiteral("^#[0-9A-F]{6}$")).match(colour).hasMatch(),
                 qPrintable(token));
    }
}

void TestThemeEngine::themedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dark");
    QTest::addColumn<QString>("light");

    QTest::newRow("token") << "@textPrimary@"
                           << "#FAFAFA"
                           << "#0A0A0B";
    // A token's value is final. The literal #FAFAFA goes through the remap table and comes out as
    // #fafafa on dark or #0a0a0b on light; the upper case here shows that the token's value did
    // not.
    QTest::newRow("token on a table key keeps its case") << "@bgAction@"
                                                         << "#FAFAFA"
                                                         << "#0A0A0B";
    QTest::newRow("six digits mapped") << "color:#E4E4E7;"
                                       << "color:#b4b4b6;"
                                       << "color:#55555a;";
    // On light the accent reads as text a shade darker than it fills.
    QTest::newRow("accent text and fill")
        << "color:#FDBA74;background-color:#FDBA74;border:1px solid #FDBA74;"
        << "color:#ffc98d;background-color:#ffc98d;border:1px solid #ffc98d;"
        << "color:#b45309;background-color:#d97706;border:1px solid #d97706;";
    QTest::newRow("six digits unmapped keep case") << "#AbCdEf"
                                                   << "#AbCdEf"
                                                   << "#AbCdEf";
    QTest::newRow("six digits near-white") << "#FAFAFA"
                                           << "#fafafa"
                                           << "#0a0a0b";
    // Seven digits are no colour, so the first six must not be taken for one.
    QTest::newRow("seven digits untouched") << "#FAFAFA1"
                                            << "#FAFAFA1"
                                            << "#FAFAFA1";
    // Eight digits are alpha first, then colour: 1A is kept and FAFAFA is mapped. On light a tint
    // of near-white becomes pure black, not the #0a0a0b of the solid colour.
    QTest::newRow("eight digits tint") << "#1AFAFAFA"
                                       << "#1afafafa"
                                       << "#1a000000";
    QTest::newRow("eight digits dark tint") << "#8009090b"
                                            << "#800a0a0b"
                                            << "#80000000";
    QTest::newRow("eight digits mapped") << "#FFE4E4E7"
                                         << "#ffb4b4b6"
                                         << "#ff55555a";
    QTest::newRow("eight digits unmapped lowered") << "#80ABCDEF"
                                                   << "#80abcdef"
                                                   << "#80abcdef";
    QTest::newRow("rgba tint") << "rgba(250, 250, 250, 20)"
                               << "rgba(250,250,250,20)"
                               << "rgba(0,0,0,20)";
    // The same pair as in the hex rows, in decimal: 228,228,231 is E4E4E7 and gives 180,180,182,
    // which is B4B4B6. Spaces inside the brackets are accepted and dropped.
    QTest::newRow("rgba mapped") << "rgba( 228,228,231 ,255 )"
                                 << "rgba(180,180,182,255)"
                                 << "rgba(85,85,90,255)";
    QTest::newRow("rgba unmapped respaced") << "rgba(1, 2, 3, 4)"
                                            << "rgba(1,2,3,4)"
                                            << "rgba(1,2,3,4)";
    QTest::newRow("rgba fractional alpha") << "rgba(250,250,250,0.1)"
                                           << "rgba(250,250,250,0.1)"
                                           << "rgba(250,250,250,0.1)";
    QTest::newRow("rgba channel past 255") << "rgba(300, 0, 0, 1)"
                                           << "rgba(300, 0, 0, 1)"
                                           << "rgba(300, 0, 0, 1)";
    // 4294967296 is 2 to the power 32 and would wrap to 0 in 32 bits, passing as a valid channel.
    // It has to count as out of range and leave the text alone.
    QTest::newRow("rgba channel past 32 bits") << "rgba(4294967296, 0, 0, 1)"
                                               << "rgba(4294967296, 0, 0, 1)"
                                               << "rgba(4294967296, 0, 0, 1)";
    // Radii are remapped the same way in both themes: 16 becomes 14, 12 becomes 10 and 8 stays.
    // The space after the colon goes even when the number does not change.
    QTest::newRow("radius 16") << "border-radius: 16px;"
                               << "border-radius:14px;"
                               << "border-radius:14px;";
    QTest::newRow("radius 12") << "border-radius:12px;"
                               << "border-radius:10px;"
                               << "border-radius:10px;";
    QTest::newRow("radius 8") << "border-radius:   8px;"
                              << "border-radius:8px;"
                              << "border-radius:8px;";
    QTest::newRow("radius leading zero") << "border-radius:016px"
                                         << "border-radius:14px"
                                         << "border-radius:14px";
    // Too large for a 32-bit int: the digits must survive unchanged, and only the space is
    // dropped.
    QTest::newRow("radius past 32 bits") << "border-radius: 99999999999px"
                                         << "border-radius:99999999999px"
                                         << "border-radius:99999999999px";
    QTest::newRow("radius in em untouched") << "border-radius: 1em"
                                            << "border-radius: 1em"
                                            << "border-radius: 1em";
    QTest::newRow("mixed") << "QLabel{color:@textSecondary@;background:#18181B;border-radius: 16px;}"
                           << "QLabel{color:#B4B4B6;background:#141416;border-radius:14px;}"
                           << "QLabel{color:#55555A;background:#fafafa;border-radius:14px;}";
    QTest::newRow("no colours") << "font-size:12px; @x@"
                                << "font-size:12px; @x@"
                                << "font-size:12px; @x@";
}

void TestThemeEngine::themedText()
{
    QFETCH(QString, text);
    QFETCH(QString, dark);
    QFETCH(QString, light);
    setTheme(false);
    QCOMPARE(themed(text), dark);
    setTheme(true);
    QCOMPARE(themed(text), light);
    // Asked again after the theme changes back: not the other theme's answer.
    setTheme(false);
    QCOMPARE(themed(text), dark);
    QCOMPARE(themed(text), dark);
}

// The light table folds #FAFAFA onto near-black; the light surface token must
// not go through it, or dark text lands on a dark card.
void TestThemeEngine::lightSurfaceStaysLight()
{
    setTheme(true);
    const QString sheet = themed(QStringLiteral("background:@bgSurface@;color:@textPrimary@;"));
    QCOMPARE(sheet, QStringLiteral("background:#FAFAFA;color:#0A0A0B;"));
    QLabel label(QStringLiteral("Card"));
    label.setStyleSheet(sheet);
    label.resize(80, 30);
    const QImage image = label.grab().toImage();
    // Point 2,2 lies above the vertically centred text, on the background. #FAFAFA has lightness
    // 250 of 255 and a folded near-black about 10, so 200 separates them clearly.
    QVERIFY(QColor(image.pixel(2, 2)).lightness() > 200);
}

void TestThemeEngine::paintedColour_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("dark mapped") << false << QColor(0xe4, 0xe4, 0xe7) << QColor(0xb4, 0xb4, 0xb6);
    QTest::newRow("alpha kept") << false << QColor(0xe4, 0xe4, 0xe7, 128) << QColor(0xb4, 0xb4, 0xb6, 128);
    QTest::newRow("light near-white") << true << QColor(0xfa, 0xfa, 0xfa) << QColor(0x0a, 0x0a, 0x0b);
    // Here tc() differs from themed(): a see-through #09090b turns white when painted, while the
    // same colour in style text turns black.
    QTest::newRow("light near-black tint")
        << true << QColor(0x09, 0x09, 0x0b, 40) << QColor(0xff, 0xff, 0xff, 40);
    QTest::newRow("unmapped") << true << QColor(1, 2, 3, 4) << QColor(1, 2, 3, 4);
}

void TestThemeEngine::paintedColour()
{
    QFETCH(bool, light);
    QFETCH(QColor, colour);
    QFETCH(QColor, expected);
    setTheme(light);
    QCOMPARE(tc(colour), expected);
}

// -1: no portal on the bus.
void TestThemeEngine::loadFollowsSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("desktop");
    QTest::addColumn<bool>("light");
    // The desktop says light (2), but without a stored setting the theme is dark. The next two
    // rows also pair the setting with the opposite desktop answer, to show that it is not
    // followed.
    QTest::newRow("absent") << QString() << 2 << false;
    QTest::newRow("dark") << "dark" << 2 << false;
    QTest::newRow("light") << "light" << 1 << true;
    QTest::newRow("other") << "Light" << 2 << false;
    QTest::newRow("system light") << "system" << 2 << true;
    // On the portal's scale 0 is no preference, 1 dark and 2 light. No preference gives light,
    // whereas no answer at all gives dark.
    QTest::newRow("system no preference") << "system" << 0 << true;
    QTest::newRow("system dark") << "system" << 1 << false;
    QTest::newRow("system no answer") << "system" << -1 << false;
}

void TestThemeEngine::loadFollowsSetting()
{
    QFETCH(QString, setting);
    QFETCH(int, desktop);
    QFETCH(bool, light);
    if (!portalUp) QSKIP("dbus-daemon is not available");
    // Set before loadTheme() runs, so that its question goes to the test bus and not to the
    // desktop's own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", portal.address().toUtf8());
    portal.serve(desktop < 0 ? std::nullopt : std::optional<uint>(desktop));
    if (!setting.isNull()) QSettings().setValue(QStringLiteral("theme"), setting);
    // Starts from the opposite theme, so a loadTheme() that changed nothing would fail in each
    // row.
    setTheme(!light);
    loadTheme();
    // The stored text is returned as it is: Light with a capital stays Light, though the theme
    // loaded is dark.
    QCOMPARE(themeSetting(), setting.isNull() ? QStringLiteral("dark") : setting);
    QCOMPARE(lightTheme, light);
    QCOMPARE(activePalette, light ? &kLightPalette : &kDarkPalette);
}

void TestThemeEngine::displayName_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    QTest::newRow("light") << "light"
                           << "Light"
                           << "Светлая";
    QTest::newRow("system") << "system"
                            << "System"
                            << "Системная";
    QTest::newRow("dark") << "dark"
                          << "Dark"
                          << "Тёмная";
    QTest::newRow("other") << "sepia"
                           << "Dark"
                           << "Тёмная";
}

void TestThemeEngine::displayName()
{
    QFETCH(QString, setting);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    QSettings().setValue(QStringLiteral("theme"), setting);
    // No theme is set in this test: the name follows the stored setting alone. An unknown value
    // such as sepia is named Dark, in line with loadTheme(), which falls back on dark for a value
    // it does not know.
    QCOMPARE(themeDisplayName(), english);
    uiRussian = 1;
    const QString got = themeDisplayName();
    uiRussian = 0;
    QCOMPARE(got, russian);
}

void TestThemeEngine::pageSheet()
{
    setTheme(false);
    const QString sheet = transparentPageQss(QStringLiteral("logPage"));
    // The page name becomes an id selector, so the transparent background applies to that widget
    // and not to its children.
    QVERIFY(sheet.startsWith(QStringLiteral("#logPage{background:transparent;}QPushButton{")));
    // A token the palette does not know would stay in the sheet with its @ signs, and Qt could not
    // read it as a colour.
    QVERIFY(!sheet.contains(QLatin1Char('@')));
    QVERIFY(sheet.contains(QStringLiteral("QPushButton{background-color:#141416;color:#B4B4B6;"
                                          "border:1px solid #232326;border-radius:14px;")));
    QCOMPARE(sheet.count(QStringLiteral("border-radius:8px")), 2);
    QVERIFY(sheet.contains(QStringLiteral("stop:0 #FFC98D,stop:1 #F59E0B")));
    QVERIFY(sheet.contains(QStringLiteral("stop:0 #FAFAFA,stop:1 #B4B4B6);color:#0A0A0B;")));
    QVERIFY(sheet.endsWith(QStringLiteral("QPushButton#secondaryPill:pressed{background-color:#B4B4B6;}")));
}

// The light pill turns dark in the light theme; its text turns light with it.
void TestThemeEngine::pageSheetLight()
{
    setTheme(true);
    const QString sheet = transparentPageQss(QStringLiteral("logPage"));
    QVERIFY(sheet.contains(QStringLiteral("stop:0 #0A0A0B,stop:1 #55555A);color:#FFFFFF;")));
    QVERIFY(sheet.endsWith(QStringLiteral("QPushButton#secondaryPill:pressed{background-color:#55555A;}")));
}

// QTEST_MAIN creates a QApplication, which the QLabel in lightSurfaceStaysLight() needs.
QTEST_MAIN(TestThemeEngine)
#include "test-theme-engine.moc"
