// The bridge's share commands and its health, history, network, quality, log
// and news views in the real window, invoked by name as a front end does:
// each answers what the window's own page shows, a probe run announces new
// health texts, the share selection is the Share page's, and the share files
// the bridge writes are owner-only (none for full access).
#include "gui/app/mainwindow.h"
#include "gui/bridge/mobile-bridge.h"
#include "gui/monitoring/health-monitor.h"
#include "gui/monitoring/monitoring-section.h"
#include "gui/monitoring/pages/health-page.h"
#include "gui/monitoring/pages/history-page.h"
#include "gui/monitoring/pages/networks-page.h"
#include "gui/monitoring/pages/quality-page.h"
#include "gui/profiles/profiles-section.h"
#include "gui/provisioning/pages/share-full-access-page.h"
#include "gui/provisioning/pages/share-page.h"
#include "gui/provisioning/provisioning-section.h"
#include "gui/provisioning/share-client-store.h"
#include "gui/settings/news-feed.h"
#include "gui/shell/interface-logs.h"
#include "gui/widgets/elide-label.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/gui/monitoring/health-fixtures.h"
#include "tests/gui/support/window-probes.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using HealthFixture::at;

using WindowProbes::clearToasts;
using WindowProbes::toastTexts;

namespace {

QJsonObject object(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

void append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(bytes);
}

QFileDevice::Permissions modeOf(const QString& path)
{
    return QFile(path).permissions() &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

} // namespace

class TestBridgeViewsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void healthViewsByName();
    void networkViewsByName();
    void shareByName();
    void logsAndNewsByName();

private:
    QObject* bridge() const { return window->mobileBridge(); }
    QString call(const char* method);
    // The current server: OWG, without the SSH password (shares are copies).
    QString currentServer();

    QTemporaryDir root;
    std::unique_ptr<HealthFixture::FixedClock> clock;
    std::unique_ptr<MainWindow> window;
};

void TestBridgeViewsWindow::initTestCase()
{
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
}

void TestBridgeViewsWindow::init()
{
    WindowFixture::reset();
    QDir(ServerStore::serversDir()).removeRecursively();
    QFile::remove(NewsFeed::defaultFilePath());
    QFile::remove(appLogPath());
    QFile::remove(svcHistoryPath());
    QFile::remove(netHistoryPath());
    clock = std::make_unique<HealthFixture::FixedClock>();
    window = std::make_unique<MainWindow>();
    WindowFixture::buildPages(window.get());
    window->monitoringSection->monitor->model().setIdentitySource([] {
        return NetworkIdentity{"eth:192.0.2.1", "192.0.2.1", false};
    });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->settleNavigation();
    clearToasts(window.get());
}

void TestBridgeViewsWindow::cleanup()
{
    window.reset();
    clock.reset();
}

QString TestBridgeViewsWindow::call(const char* method)
{
    QString text;
    const bool invoked = QMetaObject::invokeMethod(bridge(), method, Q_RETURN_ARG(QString, text));
    return invoked ? text : QStringLiteral("(not invoked)");
}

QString TestBridgeViewsWindow::currentServer()
{
    const QJsonObject profile{{"serverIpv4AddrIn", "192.0.2.10"},
                              {"serverName", "Home"},
                              {"privateKey", "OWNER-KEY"},
                              {"serverPublicKey", "SERVER-PUB"},
                              {"serverPort", 51820},
                              {"deviceIpv4Address", "10.8.2.2/32"},
                              {"awgInstalled", true},
                              {"sshUser", "root"},
                              {"Jc", 4}};
    ServerStore& store = window->profilesSection->serverStore();
    const QString path = store.writeServerFile(profile);
    store.addToServerList(path);
    window->profilesSection->setActiveServer(path);
    return path;
}

void TestBridgeViewsWindow::healthViewsByName()
{
    window->monitoringSection->monitor->model().serviceHistory()->load();
    ServiceHistory& yt =
        window->monitoringSection->monitor->model().serviceHistory()->entry("www.youtube.com");
    yt.days = {{"2024-03-30", 9, 10, 900, 9}, {"2024-03-31", 4, 4, 160, 4}};
    yt.drops = {{at(0, 9, 0), 0}};
    // A probe run announces the new health texts; the view then shows the page's.
    QSignalSpy changed(bridge(), SIGNAL(mobileHealthChanged()));
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileHealthProbe"));
    QVERIFY(changed.wait(10000));
    const QJsonObject health = object(call("mobileHealthJson"));
    QCOMPARE(health["summary"].toString(), window->monitoringSection->healthPage->summary()->text());
    QCOMPARE(health["base"].toString(), window->monitoringSection->healthPage->baseLine()->text());
    QCOMPARE(health["services"].toArray().size(), 8);
    QCOMPARE(health["services"][0]["hist"].toArray().size(), 1);
    // The history view and its page, shown afterwards, agree.
    const QJsonObject history = object(call("mobileHistoryJson"));
    window->showPage(OrvoUi::PageId::History, true);
    QCOMPARE(history["summary"].toString(), window->monitoringSection->historyPage->summary()->text());
    QCOMPARE(history["summary"].toString(), "7 days · on air 92% · 1 drops");
    QCOMPARE(history["events"][0]["ongoing"].toBool(), true);
}

void TestBridgeViewsWindow::networkViewsByName()
{
    NetworkHistoryStore* net = window->monitoringSection->monitor->model().networkHistory();
    net->load();
    net->record("eth:192.0.2.1", "Ethernet · 192.0.2.1", false, at(0, 10, 0), 8, 8, 100);
    net->record("wifi:Home", "Wi-Fi · Home", true, at(-1, 10, 0), 8, 8, 140);
    // Before either page was shown.
    const QJsonObject networks = object(call("mobileNetworksJson"));
    const QJsonObject quality = object(call("mobileQualityJson"));
    window->showPage(OrvoUi::PageId::Networks, true);
    QCOMPARE(networks["networks"].toArray().size(), 2);
    QCOMPARE(networks["networks"][1]["delta"].toString(), "+40 ms");
    // The page has named the network since: the view's summary follows.
    QCOMPARE(object(call("mobileNetworksJson"))["summary"].toString(),
             window->monitoringSection->networksPage->summary()->text());
    window->showPage(OrvoUi::PageId::Quality, true);
    QCOMPARE(quality["hero"].toString(), window->monitoringSection->qualityPage->hero()->text());
    QCOMPARE(quality["sub"].toString(), window->monitoringSection->qualityPage->sub()->text());
    QCOMPARE(quality["sub"].toString(), "7 days · 0 drops · 2 networks");
    QCOMPARE(quality["tunnel"].toString(), window->monitoringSection->qualityPage->serverLabel()->text());
}

void TestBridgeViewsWindow::shareByName()
{
    currentServer();
    QVariantList protos;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileShareProtos", Q_RETURN_ARG(QVariantList, protos)));
    QCOMPARE(protos.size(), 1);
    QCOMPARE(protos[0].toMap().value("id").toString(), "awg");
    QStringList formats;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileShareFormats", Q_RETURN_ARG(QStringList, formats),
                                      Q_ARG(QString, "xray")));
    QCOMPARE(formats, (QStringList{"For the ORVO app", "XRay native format"}));
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileShareSetName", Q_ARG(QString, "Anna")));
    QCOMPARE(window->provisioningSection->sharePage->nameEdit()->text(), "Anna");
    // Prepared only: the Share page's selection follows, nothing is stored.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSharePrepare", Q_ARG(QString, "awg"), Q_ARG(int, 1)));
    QCOMPARE(window->provisioningSection->shareProto, "awg");
    QCOMPARE(window->provisioningSection->shareFormat, 3);
    QCOMPARE(window->provisioningSection->sharePage->formatValue()->text(), "OWG native format");
    QVERIFY(call("mobileShareConfigText").startsWith("[Interface]"));
    QCOMPARE(call("mobileShareHeader"), "Connection to Home");
    QVERIFY(window->provisioningSection->shareClientStore()->shareClients().isEmpty());
    QString path;
    QVERIFY(
        QMetaObject::invokeMethod(bridge(), "mobileShareQrPath", Q_RETURN_ARG(QString, path), Q_ARG(int, 0)));
    QCOMPARE(path, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/share-qr-0.png");
    QCOMPARE(modeOf(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Copying: nothing for the missing second text, the text with "Copied".
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileShareCopy", Q_ARG(bool, true)));
    QVERIFY(toastTexts(window.get()).isEmpty());
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileShareSend"));
    QCOMPARE(QGuiApplication::clipboard()->text(), call("mobileShareConfigText"));
    QCOMPARE(toastTexts(window.get()), QStringList{"Copied"});
    // Saved owner-only through the window's save dialog.
    const QString saved = root.filePath("share.conf");
    window->provisioningSection->pickSaveFile = [saved](const QString&, const QString&, const QString&) {
        return saved;
    };
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileShareSaveFile"));
    QCOMPARE(modeOf(saved), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A copy of the owner's access is stored under "client", with its note.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileShareCopyRun", Q_ARG(QString, "awg"), Q_ARG(int, 0)));
    QCOMPARE(window->provisioningSection->shareClientStore()->shareClients(), QStringList{"client"});
    QVERIFY(call("mobileShareNote").startsWith("This is a copy of your own access"));
    QCOMPARE(call("mobileShareStatus"), QString());
    // Full access: the warning, and no picture of the password.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileShareRun", Q_ARG(QString, "awg"), Q_ARG(int, 0),
                                      Q_ARG(bool, true)));
    QCOMPARE(call("mobileShareHeader"), "Accessing Home");
    QCOMPARE(call("mobileShareNote"), ShareFullAccessPage::secretWarningText());
    int count = 0;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileShareQrCount", Q_RETURN_ARG(int, count)));
    QVERIFY(count >= 1);
    QVERIFY(
        QMetaObject::invokeMethod(bridge(), "mobileShareQrPath", Q_RETURN_ARG(QString, path), Q_ARG(int, 0)));
    QCOMPARE(path, QString());
}

void TestBridgeViewsWindow::logsAndNewsByName()
{
    const QString log = appLogPath();
    QDir().mkpath(QFileInfo(log).path());
    append(log, "2026-12-31T10:00:00 first\n");
    QString text;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileLogText", Q_RETURN_ARG(QString, text),
                                      Q_ARG(QString, "app")));
    QCOMPARE(text, "2026-12-31T10:00:00 first\n");
    double pos = 0;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileLogPos", Q_RETURN_ARG(double, pos)));
    append(log, "2026-12-31T10:00:01 second\n2026-12-31T10:00:02 thi");
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileLogTail", Q_RETURN_ARG(QString, text),
                                      Q_ARG(QString, "app"), Q_ARG(double, pos)));
    QCOMPARE(object(text), (QJsonObject{{"pos", pos + 27}, {"delta", "2026-12-31T10:00:01 second"}}));
    const double old = object(text)["pos"].toDouble();
    // Cleared by the bridge's own command: the next step resets.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileLogClear"));
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileLogTail", Q_RETURN_ARG(QString, text),
                                      Q_ARG(QString, "app"), Q_ARG(double, old)));
    QCOMPARE(object(text), (QJsonObject{{"pos", 0}, {"delta", ""}, {"reset", true}}));
    QCOMPARE(object(call("mobileLogSizes"))["appRaw"].toDouble(-1), 0.0);
    clearToasts(window.get());
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileLogCopy", Q_ARG(QString, "app")));
    QVERIFY(!toastTexts(window.get()).contains("Copied"));
    // The news list with the flag the bridge's own read command sets.
    QSignalSpy news(bridge(), SIGNAL(mobileNewsChanged()));
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileNewsRead", Q_ARG(int, 0)));
    QCOMPARE(news.count(), 1);
    const QJsonArray items = QJsonDocument::fromJson(call("mobileNewsJson").toUtf8()).array();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].toObject().value("title").toString(), NewsFeed::welcomeTitle());
    QCOMPARE(items[0].toObject().value("read").toBool(), true);
}

QTEST_MAIN(TestBridgeViewsWindow)
#include "test-bridge-views-window.moc"
