// The sharing pages alone, offscreen: what the result page shows for each
// kind of share (code, second string, too-large and refused cards), the code
// fitted to the room left (never under 2 px a module), and the server card's
// tabs and simple-mode rows.
#include "gui/provisioning/pages/server-card-page.h"
#include "gui/provisioning/pages/share-conn-page.h"
#include "gui/provisioning/qr-code.h"
#include "gui/provisioning/qr-payload.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/page-fade.h"
#include "tests/gui/widgets/recording-host.h"
#include "tests/gui/widgets/widget-test-support.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Text that fails to parse comes back as an empty object, not as an error, so a typo in a literal
// shows up later as a missing code or string.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Two tests divide by the module count of this profile's code, so it has to stay short enough for
// a single QR code.
const char* const kWireGuard =
    R"({"protocol":"wireguard","serverIpv4AddrIn":"198.51.100.7","serverPort":51820,
    "privateKey":"d2cxd2cxd2cxd2cxd2cxd2cxd2cxd2cxd2cxd2cxd2c=","deviceIpv4Address":"10.8.1.2/32",
    "serverPublicKey":"c3BrMXNwazFzcGsxc3BrMXNwazFzcGsxc3BrMXNwazE=","wgInstalled":true})";

// A server file whose OpenVPN certificates no QR version holds.
QJsonObject longOpenVpn()
{
    QJsonObject profile =
        json(R"({"serverIpv4AddrIn":"198.51.100.7","ovpnTransport":"udp","ovpnServerPort":1194})");
    // Either field alone is beyond the largest QR code: version 40 at level L holds 2953 bytes.
    profile.insert("ovpnCaCert", QString(4000, QLatin1Char('c')));
    profile.insert("ovpnClientCert", QString(4000, QLatin1Char('d')));
    return profile;
}

// Random bytes do not compress: an app share of them needs several QR parts.
QJsonObject bulky(int bytes)
{
    // The buffer may start uninitialized because the loop below writes every byte.
    QByteArray noise(bytes, Qt::Uninitialized);
    // The global generator is seeded differently on each run, so a test may rely on the size of
    // this profile but not on its content.
    for (char& c : noise)
        c = char(QRandomGenerator::global()->bounded(256));
    // Base64 turns 3 bytes into 4 characters, so 3000 bytes give a string of 4000. It is plain
    // ASCII, which the Latin-1 conversion keeps as it is.
    return QJsonObject{{"serverIpv4AddrIn", "198.51.100.7"},
                       {"noise", QString::fromLatin1(noise.toBase64())}};
}

// Asks whether the widget would show if the page did: a hidden parent between the two counts, the
// state of the page's own window does not.
bool shown(QWidget* page, QWidget* widget)
{
    return widget->isVisibleTo(page);
}

} // namespace

// The slots share only the recording host. Each test builds its own page on the stack, so no tab,
// code or animation carries over to the next test or data row.
class TestSharePages : public QObject
{
    Q_OBJECT

    RecordingHost rec;

private slots:
    void initTestCase();
    void resultPageShowsWhatTheShareHas_data();
    void resultPageShowsWhatTheShareHas();
    void codeFitsTheRoomLeft();
    void serverCardTabs();
    void pagesFollowTheirOwnResize();
    void serverCardInSimpleMode();
};

// Qt Test runs no test function when this one fails, so missing fonts or a window that is never
// exposed stop the run here instead of causing odd sizes later.
void TestSharePages::initTestCase()
{
    QVERIFY(WidgetTest::loadFonts());
    rec.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rec.window.get()));
}

void TestSharePages::resultPageShowsWhatTheShareHas_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<QString>("protocol");
    // The last four columns are the expected visibility of the code with its hint, the second
    // string, the too-large card and the refused card. They are independent: a row may expect two
    // of them or none.
    QTest::addColumn<bool>("code");
    QTest::addColumn<bool>("secondString");
    QTest::addColumn<bool>("tooLarge");
    QTest::addColumn<bool>("refused");
    QTest::newRow("WireGuard native: the .conf as a code")
        << int(WireGuardShareFormat) << json(kWireGuard) << "wireguard" << true << false << false << false;
    QTest::newRow("XRay native: the vless link and its string")
        << int(XrayShareFormat)
        << json(
               R"({"serverIpv4AddrIn":"198.51.100.7","xrayUuid":"u","xrayPublicKey":"k","xrayServerPort":443})")
        << "xray" << true << true << false << false;
    QTest::newRow("OpenVPN too long: no code, no card")
        << int(OpenVpnShareFormat) << longOpenVpn() << "openvpn" << false << false << false << false;
    QTest::newRow("app format in several parts: the card")
        << int(AppShareFormat) << bulky(3000) << "awg" << false << false << true << false;
    // 127 * 1500 is 190500 random bytes. As they do not compress, 127 parts would have to carry
    // about 1500 bytes each, and the share is refused instead.
    QTest::newRow("app format past 127 parts: refused with its reason")
        << int(AppShareFormat) << bulky(127 * 1500) << "awg" << false << false << false << true;
}

void TestSharePages::resultPageShowsWhatTheShareHas()
{
    QFETCH(int, format);
    QFETCH(QJsonObject, config);
    QFETCH(QString, protocol);
    QFETCH(bool, code);
    QFETCH(bool, secondString);
    QFETCH(bool, tooLarge);
    QFETCH(bool, refused);
    ShareConnPage page(rec.host);
    page.resize(380, 700);
    page.show();
    const ShareContent content = ShareContent::prepare(format, config, protocol, "Lab");
    // The empty second argument is the note, which is why the note block is expected to be hidden
    // in every row.
    page.showContent(content, QString());
    QCOMPARE(page.titleLabel()->fullText(), QString("Connection to Lab"));
    QCOMPARE(shown(&page, page.qrFrame()), code);
    QCOMPARE(shown(&page, page.hintBlock()), code);
    QCOMPARE(shown(&page, page.copyStringBlock()), secondString);
    QCOMPARE(shown(&page, page.tooLargeCard()), tooLarge);
    QCOMPARE(shown(&page, page.refusedCard()), refused);
    QVERIFY(!shown(&page, page.noteBlock()));
    // The reason is looked for in the last label found inside the card, so a label added after it
    // would break this check.
    if (refused) QVERIFY(page.refusedCard()->findChildren<QLabel*>().last()->text() == qrTooManyPartsText());
    // value(0) yields an empty string when there are no parts, so a missing code fails the
    // comparison instead of reading past the list.
    if (code) QCOMPARE(qrSize(content.qrParts.value(0)) > 0, true);
    // The buttons stay whatever the code.
    QVERIFY(shown(&page, page.copyButton()) && shown(&page, page.settingsButton()));
}

// A short viewport leaves little room: the modules shrink to 2 px, not below,
// and the body scrolls; a tall one gets the 328 px frame at most.
void TestSharePages::codeFitsTheRoomLeft()
{
    ShareConnPage page(rec.host);
    page.resize(380, 760);
    page.show();
    const ShareContent content =
        ShareContent::prepare(WireGuardShareFormat, json(kWireGuard), "wireguard", "Lab");
    page.showContent(content, QString());
    QCoreApplication::processEvents();
    const int modules = qrSize(content.qrParts.value(0));
    // Guards the modulo below, which would divide by zero if the share had no code.
    QVERIFY(modules > 0);
    // A width that is a multiple of the module count means every module gets the same whole number
    // of pixels. The check is retried because the layout may settle only after some events.
    QTRY_VERIFY(page.qrLabel()->width() % modules == 0);
    QVERIFY(page.qrFrame()->width() <= ShareConnPage::kQrFrame);
    // The pixmap is drawn at exactly the label's size; scaling it would blur the module edges.
    QCOMPARE(page.qrLabel()->pixmap().width(), page.qrLabel()->width());

    page.resize(380, 260);
    QCoreApplication::processEvents();
    // Fits the code by a direct call, so this test covers the arithmetic alone;
    // pagesFollowTheirOwnResize covers the refit that a resize sets off.
    page.fitQr();
    QCOMPARE(page.qrLabel()->width(), ShareConnPage::kMinModule * modules);
    // The frame adds 20 px to the code: with 57 modules at 2 px the label is 114 px wide and the
    // frame 134.
    QCOMPARE(page.qrFrame()->width(), ShareConnPage::kMinModule * modules + 20);
    QCOMPARE(page.qrLabel()->pixmap().width(), ShareConnPage::kMinModule * modules);
}

void TestSharePages::serverCardTabs()
{
    ServerCardPage page(rec.host, false);
    page.resize(380, 700);
    page.show();
    page.fill({{"awg", "OWG", "d", true}, {"ipsec", "IPsec", "d", false}});
    QSignalSpy protocols(&page, &ServerCardPage::protocolClicked);
    QSignalSpy services(&page, &ServerCardPage::serviceClicked);
    QSignalSpy management(&page, &ServerCardPage::managementClicked);
    QCOMPARE(page.protocolsList()->count(), 3); // two rows and the stretch
    QCOMPARE(page.servicesList()->count(), 8);
    QCOMPARE(page.managementList()->count(), 6);
    // Item 1 is the second row given to fill(), and the signal hands back that row's id and flag:
    // "ipsec" and false.
    QVERIFY(rec.click(qobject_cast<QFrame*>(page.protocolsList()->itemAt(1)->widget())));
    QCOMPARE(protocols.value(0), (QVariantList{"ipsec", false}));
    QVERIFY(rec.click(qobject_cast<QFrame*>(page.servicesList()->itemAt(3)->widget())));
    QCOMPARE(services.size(), 1);
    QVERIFY(rec.click(qobject_cast<QFrame*>(page.managementList()->itemAt(4)->widget())));
    // Positions matter here: the fifth management row has to be the one that reports ClearServer.
    QCOMPARE(management.value(0), QVariantList{int(ServerCardPage::ClearServer)});

    // Tab 2: the stack switches under a fading snapshot, the underline glides there.
    page.tabButton(2)->click();
    QCOMPARE(page.stack()->currentIndex(), 2);
    QVERIFY(page.fade()->alpha() > 0.5);
    // Jumps every animation to its end, so the final geometry and opacity can be checked without
    // waiting.
    for (auto* animation : page.findChildren<QPropertyAnimation*>())
        animation->setCurrentTime(animation->totalDuration());
    // The page is 380 px wide; less 16 px at each side, 348 px remain, or 116 for each of three
    // tabs. Tab 2 therefore starts at 16 + 232 = 248.
    QCOMPARE(page.underline()->geometry(), QRect(16 + 2 * 116, 48, 116, 1));
    QCOMPARE(page.fade()->alpha(), 0.0);
    QVERIFY(page.tabButton(2)->styleSheet() != page.tabButton(0)->styleSheet());
    QCOMPARE(page.tabButton(0)->styleSheet(), page.tabButton(1)->styleSheet());
    // The chosen tab again changes nothing.
    page.tabButton(2)->click();
    QCOMPARE(page.stack()->currentIndex(), 2);
    QCOMPARE(page.fade()->alpha(), 0.0);
}

// Without any window around them: the code refits to a smaller viewport and
// the card's fade keeps covering its tab stack.
void TestSharePages::pagesFollowTheirOwnResize()
{
    ShareConnPage result(rec.host);
    result.resize(380, 760);
    result.show();
    const ShareContent content =
        ShareContent::prepare(WireGuardShareFormat, json(kWireGuard), "wireguard", "Lab");
    result.showContent(content, QString());
    const int modules = qrSize(content.qrParts.value(0));
    QVERIFY(modules > 0);
    // The first fit has to be larger than the minimum, otherwise the comparison after the resize
    // would hold even if nothing had been refitted.
    QTRY_VERIFY(result.qrLabel()->width() > ShareConnPage::kMinModule * modules);
    result.resize(380, 260);
    // fitQr() is not called here: the page has to refit by itself once its resize is handled.
    QTRY_COMPARE(result.qrLabel()->width(), ShareConnPage::kMinModule * modules);
    QCOMPARE(result.qrFrame()->width(), ShareConnPage::kMinModule * modules + 20);

    ServerCardPage card(rec.host, false);
    // The second size reaches a card that is already visible, so the fade has to follow a later
    // resize and not just the first layout.
    for (const QSize size : {QSize(380, 700), QSize(460, 820)}) {
        card.resize(size);
        card.show();
        QTRY_COMPARE(card.fade()->geometry(), card.stack()->rect());
    }
}

void TestSharePages::serverCardInSimpleMode()
{
    ServerCardPage page(rec.host, true);
    page.show();
    page.fill({{"awg", "OWG", "d", true}});
    QVERIFY(!page.tabStrip()->isVisibleTo(&page));
    QSignalSpy management(&page, &ServerCardPage::managementClicked);
    // fill() got one protocol, so item 1 is the row that simple mode puts after the protocols.
    auto* last = qobject_cast<QFrame*>(page.protocolsList()->itemAt(1)->widget());
    QCOMPARE(last->findChild<QLabel*>()->text(), QString("Remove server from application"));
    QVERIFY(rec.click(last));
    // The row sits in the protocols list but reports through managementClicked, like the rows of
    // the management tab.
    QCOMPARE(management.value(0), QVariantList{int(ServerCardPage::RemoveServer)});
}

// Widgets need a QApplication, which this macro creates. The .moc include below is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSharePages)
#include "test-share-pages.moc"
