/*
 * Checks how the desktop's colour-scheme setting becomes the light-theme answer, 1 for light and 0
 * for dark or no answer. The mapping is tested alone and then through a fake portal, whose reply
 * is chosen with serve before the query. The bus is found through environment variables, so
 * initTestCase points them at a temporary folder, and tests that change one put it back.
 */
#include "platform/desktop-color-scheme.h"
#include "tests/support/fake-portal.h"

#include <QTemporaryDir>
#include <QTest>

using OrvoPlatform::appsUseLightTheme;

class TestDesktopColorScheme : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void mapping_data();
    void mapping();
    void portalAnswers_data();
    void portalAnswers();
    void noPortalOnTheBus();
    void noBusAtAll();
    void runtimeBusSocket();

private:
    QTemporaryDir root;
    // Declared after root and so destroyed before it, while the folder it was started in still
    // exists.
    OrvoTest::FakePortal portal;
};

void TestDesktopColorScheme::initTestCase()
{
    QVERIFY(root.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.path()));
    QString why;
    if (!portal.start(root.path(), &why)) QSKIP(qPrintable(why));
    qputenv("DBUS_SESSION_BUS_ADDRESS", portal.address().toUtf8());
}

void TestDesktopColorScheme::mapping_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<int>("light");
    QTest::newRow("no preference") << 0 << 1;
    QTest::newRow("prefer dark") << 1 << 0;
    QTest::newRow("prefer light") << 2 << 1;
    // -1 stands for an absent value. It gives dark, unlike a portal that answers "no preference",
    // which gives light.
    QTest::newRow("no answer") << -1 << 0;
}

void TestDesktopColorScheme::mapping()
{
    QFETCH(int, scheme);
    QFETCH(int, light);
    const auto value = scheme < 0 ? std::nullopt : std::optional<uint>(scheme);
    QCOMPARE(OrvoPlatform::appsUseLightThemeFor(value), light);
}

void TestDesktopColorScheme::portalAnswers_data()
{
    mapping_data();
    QTest::newRow("unknown value") << 7 << 1;
}

void TestDesktopColorScheme::portalAnswers()
{
    QFETCH(int, scheme);
    QFETCH(int, light);
    portal.serve(scheme < 0 ? std::nullopt : std::optional<uint>(scheme));
    QCOMPARE(appsUseLightTheme(), light);
}

void TestDesktopColorScheme::noPortalOnTheBus()
{
    portal.serve(std::nullopt);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(appsUseLightTheme(), 0);
    // A missing portal must be noticed quickly, not after a long D-Bus timeout.
    QVERIFY(timer.elapsed() < 2000);
}

void TestDesktopColorScheme::noBusAtAll()
{
    // The portal would answer light, so a 0 below shows that it was not reached.
    portal.serve(2);
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(root.filePath("nobody-here")));
    const int refused = appsUseLightTheme();
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const int unset = appsUseLightTheme();
    // The variable is restored before the comparisons, because a failing QCOMPARE returns at once
    // and would leave later tests without their bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    QCOMPARE(refused, 0);
    QCOMPARE(unset, 0);
    QVERIFY(OrvoPlatform::sessionBusAddress().startsWith("unix:path="));
}

// Without the variable, the bus socket in the runtime folder is the session bus.
void TestDesktopColorScheme::runtimeBusSocket()
{
    portal.serve(2);
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QFile::link(root.filePath("portal-bus"), root.filePath("bus"));
    const QString address = OrvoPlatform::sessionBusAddress();
    const int light = appsUseLightTheme();
    // Removed before the checks for the same reason as the variable: a failed check would leave
    // the link behind.
    QFile::remove(root.filePath("bus"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    QCOMPARE(address, "unix:path=" + root.filePath("bus"));
    QCOMPARE(light, 1);
}

QTEST_GUILESS_MAIN(TestDesktopColorScheme)
#include "test-desktop-color-scheme.moc"
