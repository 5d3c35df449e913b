// The window's provisioning glue without a server, offscreen: the install
// request (refusals, page 13 filled from the server file, page 18's options),
// the pending request dropped on leaving pages 13 and 18, the OpenVPN options
// handed to page 13, removals keeping their role, and screenshots of pages 13
// and 18, the progress steps and the sheets in both themes.
#include "gui/app/mainwindow.h"
#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"
#include "gui/profiles/server-store.h"
#include "gui/provisioning/pages/ovpn-install-page.h"
#include "gui/provisioning/pages/server-setup-page.h"
#include "gui/provisioning/pages/setup-progress-panel.h"
#include "gui/provisioning/provisioning-section.h"
#include "gui/shell/interface-startup.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/seg-cell.h"
#include "gui/widgets/sheet-card.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/gui/support/test-data.h"
#include "tests/gui/support/window-probes.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using TestData::storeServer;
using WindowProbes::finishAnimations;
using WindowProbes::toastLabelTexts;

namespace {

const QString kShots = QStringLiteral(ORVO_SCREENSHOT_DIR);

QJsonObject server(int sshPort, const QString& user, const QString& password)
{
    QJsonObject profile{{"serverIpv4AddrIn", "198.51.100.7"}, {"serverName", "Lab"}};
    if (sshPort) profile.insert(QStringLiteral("sshPort"), sshPort);
    if (!user.isEmpty()) profile.insert(QStringLiteral("sshUser"), user);
    if (!password.isEmpty()) profile.insert(QStringLiteral("sshPassword"), password);
    return profile;
}

} // namespace

class TestProvisioningWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagesAreTheProvisioningPages();
    void refusedInstallsDropTheRequest_data();
    void refusedInstallsDropTheRequest();
    void installFillsTheSetupPage_data();
    void installFillsTheSetupPage();
    void leavingDropsTheRequest();
    void ovpnOptionsComeFromTheFile_data();
    void ovpnOptionsComeFromTheFile();
    void ovpnInstallHandsItsLinesToTheSetup();
    void removalKeepsItsRole();
    void refusedHeaderSendsNothing_data();
    void refusedHeaderSendsNothing();
    void automaticContinueNeverCancels();
    void screenshots();

private:
    void makeWindow();
    int current() const { return window->pages->currentIndex(); }
    void shoot(const QString& name);

    QTemporaryDir root;
    std::unique_ptr<MainWindow> window;
};

void TestProvisioningWindow::initTestCase()
{
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
    QVERIFY(QDir().mkpath(kShots));
}

void TestProvisioningWindow::init()
{
    WindowFixture::reset();
    QSettings().setValue(QStringLiteral("simpleMode"), false);
}

void TestProvisioningWindow::cleanup()
{
    window.reset();
    WindowFixture::restoreDarkTheme();
}

void TestProvisioningWindow::makeWindow()
{
    window = std::make_unique<MainWindow>();
    WindowFixture::buildPages(window.get());
    // No service runs here: its pipe's "down" reports would clear the tunnel flag the tests set.
    QObject::disconnect(&window->ipc, nullptr, window.get(), nullptr);
    QVERIFY(WindowFixture::show(window.get()));
}

void TestProvisioningWindow::shoot(const QString& name)
{
    QCoreApplication::processEvents();
    window->settleNavigation();
    finishAnimations(window.get());
    QCoreApplication::processEvents();
    QVERIFY(window->grab().toImage().save(QDir(kShots).filePath(name)));
}

void TestProvisioningWindow::pagesAreTheProvisioningPages()
{
    makeWindow();
    QCOMPARE(window->pages->widget(13), window->provisioningSection->setupPage.data());
    QCOMPARE(window->pages->widget(18), window->provisioningSection->ovpnInstallPage.data());
    QCOMPARE(window->provisioningSection->setupSecretEdit->echoMode(), QLineEdit::Password);
    // The window's filter keeps the eye at the edit's right edge.
    window->showPage(13, true);
    window->settleNavigation();
    QCoreApplication::processEvents();
    QCOMPARE(window->provisioningSection->secretEyeButton->x(),
             window->provisioningSection->setupSecretEdit->width() - 44);
    // And shows the port field's focus.
    window->showPage(18, true);
    window->settleNavigation();
    window->provisioningSection->ovpnPortEdit->setFocus();
    QTRY_VERIFY(window->provisioningSection->ovpnPortField->property("focused").toBool());
}

void TestProvisioningWindow::refusedInstallsDropTheRequest_data()
{
    QTest::addColumn<bool>("tunnelUp");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("toast");
    QTest::newRow("tunnel up") << true << "wireguard"
                               << "Cannot change the protocol while a tunnel is connected.";
    QTest::newRow("not a catalogue id") << false << "WireGuard"
                                        << "This protocol is not installed on the server.";
}

void TestProvisioningWindow::refusedInstallsDropTheRequest()
{
    QFETCH(bool, tunnelUp);
    QFETCH(QString, id);
    QFETCH(QString, toast);
    storeServer(server(22, "root", "pw"));
    makeWindow();
    window->state->setTunnelConnected(tunnelUp);
    window->provisioningSection->pending.requestRemoval(id);
    auto* protoSheet = new QFrame(window.get());
    window->sheets->protoOverlay = protoSheet;
    window->provisioningSection->triggerProtocolInstall(id);
    QVERIFY(toastLabelTexts(window.get()).contains(toast));
    QVERIFY(window->provisioningSection->pending.role.isEmpty() &&
            window->provisioningSection->pending.removalTarget.isEmpty());
    QCOMPARE(current(), 0);
    QCOMPARE(window->sheets->protoOverlay.data(), protoSheet); // refused before the sheet closes
}

void TestProvisioningWindow::installFillsTheSetupPage_data()
{
    QTest::addColumn<int>("sshPort");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("userField");
    QTest::newRow("port 2222") << 2222 << "admin"
                               << "198.51.100.7:2222"
                               << "admin";
    QTest::newRow("port 22") << 22 << "admin"
                             << "198.51.100.7"
                             << "admin";
    QTest::newRow("no port") << 0 << "admin"
                             << "198.51.100.7"
                             << "admin";
    QTest::newRow("no user: the field keeps its text") << 2222 << ""
                                                       << "198.51.100.7:2222"
                                                       << "typed";
}

// Without a stored password nothing starts: the page waits for the user.
void TestProvisioningWindow::installFillsTheSetupPage()
{
    QFETCH(int, sshPort);
    QFETCH(QString, user);
    QFETCH(QString, address);
    QFETCH(QString, userField);
    storeServer(server(sshPort, user, QString()));
    makeWindow();
    window->provisioningSection->setupUserEdit->setText(QStringLiteral("typed"));
    window->provisioningSection->setupSecretEdit->setText(QStringLiteral("kept"));
    auto* protoSheet = new QFrame(window.get());
    window->sheets->protoOverlay = protoSheet;
    window->provisioningSection->triggerProtocolInstall(QStringLiteral("wireguard"));
    QCOMPARE(current(), 13);
    QVERIFY(!window->sheets->protoOverlay);
    QCOMPARE(window->provisioningSection->setupAddressEdit->text(), address);
    QCOMPARE(window->provisioningSection->setupUserEdit->text(), userField);
    QCOMPARE(window->provisioningSection->setupSecretEdit->text(), QStringLiteral("kept"));
    QCOMPARE(window->provisioningSection->pending.role, QStringLiteral("wireguard"));
    QCOMPARE(window->provisioningSection->setupIntroLabel->text(),
             QStringLiteral("Installing WireGuard on the server. Enter the SSH password to continue."));
    QTest::qWait(50);
    QVERIFY(!window->provisioningSection->setupPage->isInstalling());
    QVERIFY(!window->provisioningSection->setupRunner);
}

void TestProvisioningWindow::leavingDropsTheRequest()
{
    storeServer(server(22, "root", QString()));
    makeWindow();
    window->provisioningSection->triggerProtocolInstall(QStringLiteral("xray"));
    QCOMPARE(current(), 13);
    window->goBack();
    QVERIFY(window->provisioningSection->pending.role.isEmpty());
    window->showPage(13, true);
    QCOMPARE(window->provisioningSection->setupIntroLabel->text(),
             QStringLiteral(
                 "You will need the server access data. Enter the server IP address and the password."));
    window->goBack();
    window->provisioningSection->openOvpnInstallPage();
    QCOMPARE(current(), 18);
    QCOMPARE(window->provisioningSection->pending.role, QStringLiteral("openvpn"));
    window->goBack();
    QVERIFY(window->provisioningSection->pending.role.isEmpty());
    window->provisioningSection->pending.requestRemoval(QStringLiteral("xray"));
    window->showPage(13, true);
    window->goBack();
    QVERIFY(window->provisioningSection->pending.role.isEmpty() &&
            window->provisioningSection->pending.removalTarget.isEmpty());
}

void TestProvisioningWindow::ovpnOptionsComeFromTheFile_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("transport");
    QTest::newRow("stored port and tcp")
        << QJsonObject{{"ovpnServerPort", 1194}, {"ovpnTransport", "tcp"}} << 1194 << "tcp";
    QTest::newRow("upper-case TCP is udp") << QJsonObject{{"ovpnTransport", "TCP"}} << 0 << "udp";
    QTest::newRow("nothing stored") << QJsonObject{} << 0 << "udp";
}

void TestProvisioningWindow::ovpnOptionsComeFromTheFile()
{
    QFETCH(QJsonObject, stored);
    QFETCH(int, port);
    QFETCH(QString, transport);
    QJsonObject profile = server(22, "root", "pw");
    for (auto it = stored.begin(); it != stored.end(); ++it)
        profile.insert(it.key(), it.value());
    storeServer(profile);
    makeWindow();
    window->provisioningSection->ovpnInstallTransport = QStringLiteral("tcp");
    window->provisioningSection->triggerProtocolInstall(QStringLiteral("openvpn"));
    QCOMPARE(current(), 18);
    const int shown = window->provisioningSection->ovpnPortEdit->text().toInt();
    if (port)
        QCOMPARE(shown, port);
    else
        QVERIFY2(shown >= 20000 && shown <= 59999,
                 qPrintable(window->provisioningSection->ovpnPortEdit->text()));
    QCOMPARE(window->provisioningSection->ovpnInstallTransport, transport);
    // The segment shows what Install will send.
    QWidget* selected = window->provisioningSection->ovpnUdpCell->parentWidget()
                            ->property("segSelPtr")
                            .value<QPointer<QWidget>>();
    QCOMPARE(selected, transport == QLatin1String("tcp") ? window->provisioningSection->ovpnTcpCell.data()
                                                         : window->provisioningSection->ovpnUdpCell.data());
}

void TestProvisioningWindow::ovpnInstallHandsItsLinesToTheSetup()
{
    storeServer(server(2222, "root", QString()));
    makeWindow();
    window->provisioningSection->openOvpnInstallPage();
    window->provisioningSection->ovpnTcpCell->click();
    window->provisioningSection->ovpnPortEdit->setText(QStringLiteral("0"));
    window->provisioningSection->ovpnInstallPage->installButton()->click();
    QCOMPARE(current(), 18); // an invalid port does nothing
    window->provisioningSection->ovpnPortEdit->setText(QStringLiteral("443"));
    window->provisioningSection->ovpnInstallPage->installButton()->click();
    QCOMPARE(current(), 13);
    // Leaving page 18 for page 13 keeps the request made on it.
    QCOMPARE(window->provisioningSection->pending.role, QStringLiteral("openvpn"));
    QCOMPARE(window->provisioningSection->pending.extraLines(),
             QStringLiteral("ORVO_OVPN_TRANSPORT=tcp\nORVO_OVPN_PORT=443\n"));
    QCOMPARE(window->provisioningSection->setupAddressEdit->text(), QStringLiteral("198.51.100.7:2222"));
    QCOMPARE(window->provisioningSection->setupIntroLabel->text(),
             QStringLiteral("Installing OpenVPN on the server. Enter the SSH password to continue."));
}

void TestProvisioningWindow::removalKeepsItsRole()
{
    storeServer(server(22, "root", QString()));
    makeWindow();
    window->provisioningSection->pending.requestRemoval(QStringLiteral("openvpn"));
    window->provisioningSection->triggerProtocolInstall(QStringLiteral("openvpn"));
    QCOMPARE(current(), 13); // a removal of OpenVPN skips its options page
    QCOMPARE(window->provisioningSection->pending.role, QStringLiteral("remove"));
    QCOMPARE(window->provisioningSection->pending.removalTarget, QStringLiteral("openvpn"));
    QCOMPARE(window->provisioningSection->setupIntroLabel->text(),
             QStringLiteral("Removing the protocol from the server…"));
    // A request for another protocol is an install, with no removal target left.
    window->provisioningSection->triggerProtocolInstall(QStringLiteral("xray"));
    QCOMPARE(window->provisioningSection->pending.role, QStringLiteral("xray"));
    QVERIFY(window->provisioningSection->pending.removalTarget.isEmpty());
}

void TestProvisioningWindow::refusedHeaderSendsNothing_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("ovpnLines");
    QTest::newRow("address with a command") << "198.51.100.7;reboot"
                                            << "";
    QTest::newRow("address with a line break") << "198.51.100.7\nORVO_ROLE=remove"
                                               << "";
    QTest::newRow("transport with a command") << "198.51.100.7"
                                              << "ORVO_OVPN_TRANSPORT=udp;reboot\nORVO_OVPN_PORT=1194\n";
}

// The run is refused before anything starts: no key scan, no client, no toast
// but the error, the form back.
void TestProvisioningWindow::refusedHeaderSendsNothing()
{
    QFETCH(QString, address);
    QFETCH(QString, ovpnLines);
    makeWindow();
    window->showPage(13, true);
    window->provisioningSection->pending.role = ovpnLines.isEmpty() ? QString() : QStringLiteral("openvpn");
    window->provisioningSection->pending.ovpnLines = ovpnLines;
    window->provisioningSection->setupAddressEdit->setText(address);
    window->provisioningSection->setupUserEdit->setText(QStringLiteral("root"));
    window->provisioningSection->setupSecretEdit->setText(QStringLiteral("pw"));
    window->provisioningSection->setupContinueButton->click();
    QVERIFY(!window->provisioningSection->setupPage->isInstalling());
    QVERIFY(window->findChildren<QProcess*>().isEmpty());
    const QStringList toasts = toastLabelTexts(window.get());
    QVERIFY2(toasts.size() == 1 && toasts[0].startsWith(QLatin1String("ErrorCode: 607. ")),
             qPrintable(toasts.join('|')));
    QVERIFY(window->provisioningSection->pending.role.isEmpty() &&
            window->provisioningSection->pending.ovpnLines.isEmpty());
}

void TestProvisioningWindow::automaticContinueNeverCancels()
{
    storeServer(server(22, "root", "pw"));
    makeWindow();
    window->provisioningSection->setupPage->enterRunning(false, QStringLiteral("OWG")); // a run in progress
    window->provisioningSection->clickSetupContinue();
    QTest::qWait(50);
    QVERIFY(window->provisioningSection->setupPage->isInstalling());
    QCOMPARE(window->provisioningSection->setupContinueButton->text(), QStringLiteral("Cancel setup"));
    QVERIFY(!window->provisioningSection->setupRunner);
}

void TestProvisioningWindow::screenshots()
{
    for (const bool light : {false, true}) {
        lightTheme = light;
        activePalette = light ? &kLightPalette : &kDarkPalette;
        qApp->setStyleSheet(applicationStyleSheet(*activePalette));
        WindowFixture::reset();
        QSettings().setValue(QStringLiteral("simpleMode"), false);
        storeServer(server(2222, "root", QString()));
        makeWindow();
        const QString theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        window->showPage(13, true);
        window->provisioningSection->setupAddressEdit->setText(QStringLiteral("198.51.100.7:2222"));
        shoot(QStringLiteral("provisioning-setup-form-%1.png").arg(theme));
        ServerSetupPage::Form form;
        window->provisioningSection->setupAddressEdit->clear();
        window->provisioningSection->setupPage->readForm(&form);
        shoot(QStringLiteral("provisioning-setup-empty-%1.png").arg(theme));

        window->provisioningSection->setupPage->enterRunning(false, QStringLiteral("OWG"));
        SetupProgressPanel* panel = window->provisioningSection->setupPage->progressPanel();
        panel->setStartedAtMs(QDateTime::currentMSecsSinceEpoch() - 83000);
        for (const char* line :
             {"[ORVO] checking the server", "[ORVO] docker ready", "[ORVO] building the image"}) {
            window->provisioningSection->setupPage->takeRunLine(QString::fromLatin1(line), false);
            for (int i = 0; i < 60; ++i)
                panel->tick();
        }
        shoot(QStringLiteral("provisioning-setup-steps-%1.png").arg(theme));
        window->provisioningSection->setupPage->resetForm();
        window->provisioningSection->setupPage->enterRunning(true, QStringLiteral("XRay"));
        window->provisioningSection->setupPage->takeRunLine(QStringLiteral("[ORVO] removing xray"), true);
        shoot(QStringLiteral("provisioning-removal-steps-%1.png").arg(theme));
        window->provisioningSection->setupPage->resetForm();

        window->provisioningSection->showHostKeyQuestion(
            {QStringLiteral("198.51.100.7"), QString(),
             QStringLiteral("SHA256:n8Tq0mZ6pZr0Vd3yq2l1aYtQ0wX8tW6vWcUuJmQfC2E")},
            [](bool) {});
        shoot(QStringLiteral("provisioning-host-key-first-%1.png").arg(theme));
        window->provisioningSection->showHostKeyQuestion(
            {QStringLiteral("198.51.100.7"),
             QStringLiteral("SHA256:n8Tq0mZ6pZr0Vd3yq2l1aYtQ0wX8tW6vWcUuJmQfC2E"),
             QStringLiteral("SHA256:4bHk1o9XvQ2sLrT8yNw3cZp6eUu0dAa7fGi5jKm1nB0")},
            [](bool) {});
        shoot(QStringLiteral("provisioning-host-key-changed-%1.png").arg(theme));
        window->sheets->closeSheet();

        window->provisioningSection->openOvpnInstallPage();
        shoot(QStringLiteral("provisioning-ovpn-%1.png").arg(theme));
        window->provisioningSection->showOvpnInstallSheet();
        shoot(QStringLiteral("provisioning-ovpn-sheet-%1.png").arg(theme));
        window->sheets->closeSheet();
        window->provisioningSection->onRebootServerClicked();
        shoot(QStringLiteral("provisioning-reboot-question-%1.png").arg(theme));
        window->sheets->closeSheet();
        window.reset();
    }
}

QTEST_MAIN(TestProvisioningWindow)
#include "test-provisioning-window.moc"
