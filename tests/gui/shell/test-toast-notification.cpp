// State notifications through a stand-in notification server on a private
// session bus: what each call sends, and false whenever no server takes it.
#include "gui/shell/toast-notification.h"
#include "tests/gui/shell/fake-notification-server.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using OrvoTest::ShownNotification;

class TestToastNotification : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void xmlEscape_data();
    void xmlEscape();
    void notificationSent_data();
    void notificationSent();
    void oneNotificationPerCall();
    void noServer_data();
    void noServer();

private:
    QTemporaryDir root;
    // Shared by all cases, and the list of shown notifications keeps growing, so each case takes
    // the count first and looks only at what came after it.
    OrvoTest::FakeNotificationBus bus;
};

void TestToastNotification::initTestCase()
{
    QVERIFY(root.isValid());
    // D-Bus clients may look for a bus socket in this folder when no address is set, so the "no
    // session bus" row must not find the desktop's real one.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.path()));
    QString why;
    // A skip here skips every case of the class, so a machine that cannot run the private bus
    // reports no failures.
    if (!bus.start(root.path(), &why)) QSKIP(qPrintable(why));
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
}

void TestToastNotification::xmlEscape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "Connected"
                           << "Connected";
    QTest::newRow("ampersand") << "A & B"
                               << "A &amp; B";
    QTest::newRow("markup") << "<b>bold</b>"
                            << "&lt;b&gt;bold&lt;/b&gt;";
    QTest::newRow("quotes: the apostrophe stays") << R"("it's")"
                                                  << "&quot;it's&quot;";
    // Text is never taken as already escaped: the ampersand of an entity is escaped like any
    // other. The markup row pins the opposite slip, where the ampersand of a fresh &lt; would be
    // escaped once more.
    QTest::newRow("an entity is escaped again") << "&amp;"
                                                << "&amp;amp;";
    QTest::newRow("empty") << ""
                           << "";
}

void TestToastNotification::xmlEscape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    // The leading :: is needed, because inside the class the bare name finds the test slot, which
    // takes no arguments.
    QCOMPARE(::xmlEscape(text), escaped);
}

void TestToastNotification::notificationSent_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("sentBody");

    // The server's "body-markup" capability decides the escaping: with it the body is escaped,
    // without it the same characters go out untouched. The title is plain in both cases.
    const QStringList markup{"body", "body-markup"};
    QTest::newRow("markup server: body escaped, title plain") << markup << "A & B"
                                                              << "<b>up</b> & \"on\""
                                                              << "&lt;b&gt;up&lt;/b&gt; &amp; &quot;on&quot;";
    QTest::newRow("plain server: body as it is") << QStringList{"body"} << "A & B"
                                                 << "<b>up</b>"
                                                 << "<b>up</b>";
    QTest::newRow("empty texts") << markup << ""
                                 << ""
                                 << "";
    // Texts that look like QString::arg placeholders must come through unchanged; filling them
    // into a pattern one after another would replace the %1.
    QTest::newRow("placeholders stay") << markup << "50%2 %1"
                                       << "%1"
                                       << "%1";
}

void TestToastNotification::notificationSent()
{
    QFETCH(QStringList, capabilities);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, sentBody);
    bus.serve(true, capabilities);
    const qsizetype before = bus.shown().size();
    QVERIFY(showWindowsToast(title, body));
    const QList<ShownNotification> shown = bus.shown();
    QCOMPARE(shown.size(), before + 1);
    const ShownNotification& n = shown.last();
    QCOMPARE(n.appName, QStringLiteral("ORVO"));
    // In the notification protocol 0 asks for a new notification instead of replacing one, and the
    // -1 below leaves the display time to the server.
    QCOMPARE(n.replacesId, 0u);
    QCOMPARE(n.summary, title);
    QCOMPARE(n.body, sentBody);
    QCOMPARE(n.actions, QStringList());
    QCOMPARE(n.hints.value("desktop-entry").toString(), QStringLiteral("ORVO.VPN.Client"));
    QCOMPARE(n.expireTimeout, -1);
}

// Each state change the caller reports is one notification, in order.
void TestToastNotification::oneNotificationPerCall()
{
    bus.serve(true, {"body"});
    const qsizetype before = bus.shown().size();
    // The third text repeats the first, so a call that dropped texts already shown would leave
    // fewer than three.
    for (const char* body : {"Connected", "Disconnected", "Connected"})
        QVERIFY(showWindowsToast("ORVO", body));
    const QList<ShownNotification> shown = bus.shown().mid(before);
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(1).body, QStringLiteral("Disconnected"));
}

void TestToastNotification::noServer_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("no server on the bus") << "off";
    QTest::newRow("server answers too late") << "slow";
    QTest::newRow("no session bus") << "nobus";
}

void TestToastNotification::noServer()
{
    QFETCH(QString, situation);
    // The slow row holds the answer back by 2000, while the check below allows less than 1500 ms,
    // so the call has to give up by itself.
    bus.serve(situation != "off", {"body"}, situation == "slow" ? 2000 : 0);
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // The server is still up in this row, so the call fails only if it reads the address afresh
    // each time and does not reuse an earlier connection.
    if (situation == "nobus") qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const qsizetype before = bus.shown().size();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!showWindowsToast("ORVO", "Connected"));
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    QCOMPARE(bus.shown().size(), before);
}

QTEST_GUILESS_MAIN(TestToastNotification)
#include "test-toast-notification.moc"
