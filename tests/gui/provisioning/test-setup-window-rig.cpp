// The set-up through the real window, offscreen, against the loopback sshd with
// our real orvo-install.sh: page 13 filled with the rig's address runs a first
// set-up (the host-key sheet answered, the sealed server file with its SSH
// port, serverList and lastConfig), protocol installs with stored credentials
// and with page 18's options, a removal, a refused password, a cancel while
// the key is asked, and the server card's maintenance actions. Screenshots of
// the progress steps as the run moves. Privileged: skips without root.
#include "gui/app/mainwindow.h"
#include "gui/base/theme-palette.h"
#include "gui/profiles/server-store.h"
#include "gui/provisioning/host-key-pins.h"
#include "gui/provisioning/pages/ovpn-install-page.h"
#include "gui/provisioning/pages/server-setup-page.h"
#include "gui/provisioning/pages/setup-progress-panel.h"
#include "gui/provisioning/provisioning-section.h"
#include "gui/provisioning/server-maintenance.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/interface-startup.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/seg-cell.h"
#include "gui/widgets/sheet-card.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/gui/provisioning/rig-fixture.h"
#include "tests/gui/support/window-probes.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using OrvoTest::kRigPassword;
using OrvoTest::SshRig;

using WindowProbes::finishAnimations;
using WindowProbes::toastLabelTexts;

namespace {

// Drives the main window against a local sshd on which the real install script runs, then checks
// three places: the window itself, the server file and settings, and the calls the rig recorded.
// Each test makes its own window, and cleanup() destroys it and clears the calls. Settings, server
// files and pinned keys live on between the tests, so ensureRigServer() supplies what a test needs
// when no earlier one has left it. It has to run before makeWindow(). Most waiting is polling with
// a time limit, since the runs are real.
const QString kShots = QStringLiteral(ORVO_SCREENSHOT_DIR);
// Has to name the same place as SshRig::kHost and SshRig::kPort, because the stored file is
// compared with those.
const QString kRigAddress = QStringLiteral("127.0.0.1:2222");

// The texts of the open general sheet, line-break hints removed.
QString sheetText(MainWindow* window)
{
    QStringList texts;
    // With no sheet open the result is an empty string.
    if (window->sheets->sheetCard) {
        for (QLabel* label : window->sheets->sheetCard->findChildren<QLabel*>())
            texts << label->text();
    }
    // The break hints are invisible characters inside a fingerprint; left in, a search for the
    // whole fingerprint would fail.
    return texts.join(QLatin1Char('\n')).remove(QChar(0x200B));
}

// Index 0 is the button the tests press to confirm. value() gives a null pointer for an index out
// of range instead of failing an assertion.
QPushButton* sheetButton(MainWindow* window, int index)
{
    if (!window->sheets->sheetCard) return nullptr;
    return window->sheets->sheetCard->findChildren<QPushButton*>().value(index);
}

} // namespace

// Holds the rig for the whole class and a window for one test at a time. The slots run in the
// order they are declared, and the later ones build on it: the first set-up leaves the rig as the
// current server with its key pinned.
class TestSetupWindowRig : public QObject
{
    Q_OBJECT

    OrvoTest::RigFixture fx;
    std::unique_ptr<MainWindow> window;

    void makeWindow();
    int current() const { return window->pages->currentIndex(); }
    // Reads the file from disk at each call, so it shows what a run has stored and not what the
    // window holds in memory.
    QJsonObject currentFile() const { return ServerStore::configFromFile(window->catalog->currentPath()); }
    // Waits for the run to end on page `page` with `toast`.
    bool runEndsWith(int page, const QString& toast);
    void fillForm(const QString& secret);
    // The rig as the current server (the first test leaves it so), its key pinned.
    void ensureRigServer();

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void firstSetUpThroughThePage();
    void installWithStoredCredentialsRunsAlone();
    void ovpnOptionsReachTheServer();
    void removalThroughThePage();
    void refusedPasswordBringsTheFormBack();
    void cancelWhileTheKeyIsAsked();
    void maintenanceFromTheWindow();
};

void TestSetupWindowRig::initTestCase()
{
    fx.setUp();
    // A skip in initTestCase() skips all tests of the class.
    if (!fx.rig) QSKIP(qPrintable(fx.skipReason));
    // Checked here so that a missing script is reported by name and not as a set-up that fails
    // later.
    QVERIFY2(QFile::exists(OrvoTest::installScript()), "orvo-install.sh is not in bin/");
    // Font and style sheet are set on the application before the first window exists, so the
    // screenshots have the program's look.
    QApplication::setFont(loadApplicationFonts(QStringLiteral(ORVO_BIN_DIR "/fonts"), QStringLiteral("en")));
    qApp->setStyleSheet(applicationStyleSheet(*activePalette));
    QVERIFY(QDir().mkpath(kShots));
    WindowFixture::reset();
    // As the program does: the provisioning lines go to the boot log.
    OrvoProvisioning::setLogSink([this](const QString& line) {
        // The rig keeps its own copy of the lines, used in failure messages and in the search for
        // the password.
        fx.logLines << line;
        bootLog(line);
    });
    QSettings().setValue(QStringLiteral("simpleMode"), false);
}

void TestSetupWindowRig::cleanup()
{
    window.reset();
    // Several tests take an empty call list as proof that nothing was sent, so no call may carry
    // over.
    if (fx.rig) fx.rig->clearCalls();
}

void TestSetupWindowRig::cleanupTestCase()
{
    // The window goes before the rig it talks to, and the log sink is removed last because it
    // captures this object.
    window.reset();
    fx.rig.reset();
    OrvoProvisioning::setLogSink({});
}

// Makes and shows a window whose runs use the script under test and the OpenSSH client. Both are
// set before any test starts a run. Settings that the window should find have to be written before
// this call.
void TestSetupWindowRig::makeWindow()
{
    window = std::make_unique<MainWindow>();
    // No service runs here: its pipe's "down" reports would clear the tunnel flag the tests set.
    QObject::disconnect(&window->ipc, nullptr, window.get(), nullptr);
    window->provisioningSection->setupScriptPath = OrvoTest::installScript();
    window->provisioningSection->setupClient = SshRunner::Client::OpenSsh;
    QVERIFY(WindowFixture::show(window.get()));
}

// Waits up to 90 seconds until the page has left its running state and the runner object is gone,
// then looks once at the page number and the toasts. It returns the outcome instead of verifying
// it, so that the caller's QVERIFY2 ends the test; a failed check in here would only leave this
// function.
bool TestSetupWindowRig::runEndsWith(int page, const QString& toast)
{
    const bool ended = OrvoTest::waitFor(
        [this] {
            return !window->provisioningSection->setupPage->isInstalling() &&
                   !window->provisioningSection->setupRunner;
        },
        90000);
    return ended && current() == page && toastLabelTexts(window.get()).contains(toast);
}

// Does nothing if the current server file already names the rig's host. Otherwise it writes a
// profile, lists it, makes it current and pins the key, so that a run has no question to ask. The
// early return does not look at the pin, so a test that clears the pins has to put this one back.
void TestSetupWindowRig::ensureRigServer()
{
    QSettings settings;
    const QString last = settings.value(QStringLiteral("lastConfig")).toString();
    if (ServerStore::configFromFile(last).value("serverIpv4AddrIn").toString() ==
        QLatin1String(SshRig::kHost))
        return;
    ServerStore store(&settings);
    // The port and the credentials are what a protocol install needs to connect without the form
    // being filled in.
    const QJsonObject profile{{"serverIpv4AddrIn", SshRig::kHost},
                              {"sshPort", SshRig::kPort},
                              {"sshUser", "root"},
                              {"sshPassword", kRigPassword},
                              {"serverName", "Rig"}};
    const QString path = store.writeServerFile(profile);
    store.addToServerList(path);
    settings.setValue(QStringLiteral("lastConfig"), path);
    HostKeyPins::pin(SshRig::kHost, fx.rig->hostFingerprint());
}

void TestSetupWindowRig::fillForm(const QString& secret)
{
    // The page is shown first and then filled, so the values typed here are the ones that Continue
    // reads.
    window->showPage(13, true);
    window->provisioningSection->setupAddressEdit->setText(kRigAddress);
    window->provisioningSection->setupUserEdit->setText(QStringLiteral("root"));
    window->provisioningSection->setupSecretEdit->setText(secret);
}

void TestSetupWindowRig::firstSetUpThroughThePage()
{
    // Without a pin the connection counts as a first contact and has to open the host-key sheet.
    fx.clearPins();
    // Another server is current and connected: the new server's file takes its place.
    QSettings settings;
    ServerStore store(&settings);
    const QString other = store.writeServerFile(
        {{"serverIpv4AddrIn", "198.51.100.9"}, {"serverName", "Other"}, {"sshPassword", "x"}});
    store.addToServerList(other);
    settings.setValue(QStringLiteral("lastConfig"), other);
    makeWindow();
    QCOMPARE(window->catalog->currentPath(), other);
    // Together with the other current server this sets up the case checked by the boot line
    // further down: a result for a different server takes the tunnel down.
    window->state->setTunnelConnected(true);
    fillForm(kRigPassword);
    window->provisioningSection->setupContinueButton->click();
    QVERIFY(window->provisioningSection->setupPage->isInstalling());
    QCOMPARE(window->provisioningSection->setupActionLabel->text(), QStringLiteral("Installing"));
    QCOMPARE(window->provisioningSection->setupProtocolLabel->text(), QStringLiteral("OWG"));

    // A picture each time the run moves to another step.
    QList<int> steps;
    // Slots run in the order they were connected, so a handler connected when the run began has
    // already moved the step when this one reads it.
    connect(window->provisioningSection->setupRunner.data(), &SshRunner::logLine, this, [this, &steps] {
        const int step = window->provisioningSection->setupPage->progressPanel()->step();
        // Many lines can arrive within one step; only a change of step gives a new entry and a
        // picture.
        if (!steps.isEmpty() && steps.last() == step) return;
        steps << step;
        // Running slides are brought to their end first, so the picture shows a settled window.
        finishAnimations(window.get());
        window->grab().toImage().save(
            QDir(kShots).filePath(QStringLiteral("provisioning-rig-step-%1.png").arg(step)));
    });

    // First contact: the sheet names the key; nothing is sent before it is trusted.
    QTRY_VERIFY_WITH_TIMEOUT(window->sheets->sheetCard, 30000);
    // sheetText() has dropped the break hints, so the fingerprint can be searched in one piece.
    QVERIFY2(sheetText(window.get()).contains(fx.rig->hostFingerprint()),
             qPrintable(sheetText(window.get())));
    // The question comes before any command: the rig has recorded no call while the sheet is open.
    QVERIFY(fx.rig->calls().isEmpty());
    // What the form holds now is not the run's: the result keeps the values it started with.
    window->provisioningSection->setupUserEdit->setText(QStringLiteral("changed"));
    window->provisioningSection->setupSecretEdit->setText(QStringLiteral("changed"));
    finishAnimations(window.get());
    window->grab().toImage().save(QDir(kShots).filePath(QStringLiteral("provisioning-rig-host-key.png")));
    // Confirming here pins the key, which is checked once the run has ended.
    sheetButton(window.get(), 0)->click();

    QVERIFY2(runEndsWith(
                 0, QStringLiteral("Your server is set up and the config has been updated. Press Connect to "
                                   "go through it.")),
             qPrintable(toastLabelTexts(window.get()).join(" | ") + " / " + fx.logLines.join(" | ")));
    // Step 2 must have been seen and the last step must be 4; the test does not ask for the
    // others, so a run may pass over them.
    QVERIFY2(steps.contains(2) && steps.last() == 4, qPrintable(QString::number(steps.size())));
    QCOMPARE(HostKeyPins::pinned(SshRig::kHost), fx.rig->hostFingerprint());

    // The sealed server file of the run, current and listed.
    const QString path = window->catalog->currentPath();
    // The result goes into a file of its own and does not overwrite the server that was current.
    QVERIFY(path.startsWith(ServerStore::serversDir()) && path != other);
    QCOMPARE(settings.value("lastConfig").toString(), path);
    // The new file is added behind the existing entry, which stays in the list.
    QCOMPARE(settings.value("serverList").toStringList(), (QStringList{other, path}));
    QVERIFY(WindowFixture::bootLines().contains(
        QStringLiteral("setup: the result is for another server, the tunnel goes down")));
    const QJsonObject stored = ServerStore::configFromFile(path);
    QCOMPARE(stored.value("serverIpv4AddrIn").toString(), QString(SshRig::kHost));
    QCOMPARE(stored.value("sshPort").toInt(), SshRig::kPort);
    // The form held "changed" from the middle of the run on; finding the first values here shows
    // that the run kept its own copy.
    QCOMPARE(stored.value("sshUser").toString(), QStringLiteral("root"));
    QCOMPARE(stored.value("sshPassword").toString(), kRigPassword);
    // The form has no field for a name, so the program chose this one.
    QCOMPARE(stored.value("serverName").toString(), QStringLiteral("Server 1"));
    // The same file is read twice: configFromFile() above returned the password, while the raw
    // bytes must show neither the password nor the name of its key.
    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    QVERIFY(!bytes.contains(kRigPassword.toUtf8()) && !bytes.contains("sshPassword"));

    // The password reached no log line.
    for (const QString& line : WindowFixture::bootLines() + fx.logLines)
        QVERIFY2(!line.contains(kRigPassword), qPrintable(line));
    QVERIFY(WindowFixture::bootLines().contains(QStringLiteral("setup: Continue clicked")));
    // The run must leave no folder of its own behind.
    QVERIFY(fx.runFolders().isEmpty());
}

void TestSetupWindowRig::installWithStoredCredentialsRunsAlone()
{
    ensureRigServer();
    makeWindow();
    // No field is filled in by the test: the address and the credentials come from the current
    // server file.
    window->provisioningSection->triggerProtocolInstall(QStringLiteral("wireguard"));
    QCOMPARE(current(), 13);
    // The port is part of the text because it is not 22.
    QCOMPARE(window->provisioningSection->setupAddressEdit->text(), kRigAddress);
    // Continue is pressed for the user once the page is in place.
    QTRY_VERIFY(window->provisioningSection->setupRunner);
    QCOMPARE(window->provisioningSection->setupProtocolLabel->text(), QStringLiteral("WireGuard"));
    // A protocol install ends on page 15, while the first set-up ended on page 0.
    QVERIFY2(runEndsWith(15, QStringLiteral("WireGuard installed successfully.")),
             qPrintable(toastLabelTexts(window.get()).join(" | ")));
    QVERIFY(!window->sheets->sheetCard); // the pinned key asks nothing
    const QJsonObject stored = currentFile();
    QVERIFY(stored.value("wgInstalled").toBool());
    QVERIFY(stored.contains("plane_wireguard") && stored.contains("plane_awg"));
    QVERIFY(!stored.contains("Jc")); // the OWG keys live on in plane_awg only
    QVERIFY(stored.value("plane_awg").toObject().contains("Jc"));
    // The request must be used up by the run and not wait for the next one.
    QVERIFY(window->provisioningSection->pending.role.isEmpty());
}

void TestSetupWindowRig::ovpnOptionsReachTheServer()
{
    ensureRigServer();
    makeWindow();
    window->provisioningSection->triggerProtocolInstall(QStringLiteral("openvpn"));
    // OpenVPN stops at its options page first; the run starts only after the install button there.
    QCOMPARE(current(), 18);
    window->provisioningSection->ovpnTcpCell->click();
    window->provisioningSection->ovpnPortEdit->setText(QStringLiteral("4443"));
    window->provisioningSection->ovpnInstallPage->installButton()->click();
    QCOMPARE(current(), 13);
    QTRY_VERIFY(window->provisioningSection->setupRunner);
    QVERIFY2(runEndsWith(15, QStringLiteral("OpenVPN installed successfully.")),
             qPrintable(toastLabelTexts(window.get()).join(" | ")));
    const QJsonObject stored = currentFile();
    // The choices made on page 18 have to come back in the stored file after the whole way through
    // the script on the server; "tcp" and 4443 are compared with what the page was given.
    QCOMPARE(stored.value("ovpnTransport").toString(), QStringLiteral("tcp"));
    QCOMPARE(stored.value("ovpnServerPort").toInt(), 4443);
    QVERIFY(stored.value("ovpnInstalled").toBool() && stored.contains("ovpnCaCert"));
}

void TestSetupWindowRig::removalThroughThePage()
{
    ensureRigServer();
    makeWindow();
    // As the mobile bridge asks it: OpenVPN's removal skips its options page.
    window->provisioningSection->pending.requestRemoval(QStringLiteral("openvpn"));
    // The removal was requested before this call, and that order decides the way: the same call
    // without a pending removal leads to page 18, as in the test before.
    window->provisioningSection->triggerProtocolInstall(QStringLiteral("openvpn"));
    QCOMPARE(current(), 13);
    QTRY_VERIFY(window->provisioningSection->setupRunner);
    QCOMPARE(window->provisioningSection->setupActionLabel->text(), QStringLiteral("Removing"));
    QCOMPARE(window->provisioningSection->setupProtocolLabel->text(), QStringLiteral("OpenVPN"));
    QCOMPARE(window->provisioningSection->setupContinueButton->text(), QStringLiteral("Cancel removal"));
    // The toast names the host alone, without the port.
    QVERIFY2(runEndsWith(15, QStringLiteral("OpenVPN has been removed from the server '127.0.0.1'")),
             qPrintable(toastLabelTexts(window.get()).join(" | ")));
    const QJsonObject stored = currentFile();
    // Only the protocol's own entries go from the file; the server's address stays, so the server
    // remains usable for other protocols.
    QVERIFY(!stored.contains("ovpnInstalled") && !stored.contains("ovpnCaCert"));
    QCOMPARE(stored.value("serverIpv4AddrIn").toString(), QString(SshRig::kHost));
    // Both parts of the request must be empty, or a later install could still be taken for a
    // removal.
    QVERIFY(window->provisioningSection->pending.role.isEmpty() &&
            window->provisioningSection->pending.removalTarget.isEmpty());
}

// Relies on the rig's key being pinned by an earlier test. An unknown key would open the sheet,
// which this test does not answer, and the wait would run out.
void TestSetupWindowRig::refusedPasswordBringsTheFormBack()
{
    makeWindow();
    fillForm(QStringLiteral("not the password"));
    window->provisioningSection->setupContinueButton->click();
    QVERIFY(
        OrvoTest::waitFor([this] { return !window->provisioningSection->setupPage->isInstalling(); }, 60000));
    const QStringList toasts = toastLabelTexts(window.get());
    // Exactly one toast may appear, and it has to begin with the code for this failure.
    QVERIFY2(toasts.size() == 1 && toasts[0].startsWith(QLatin1String("ErrorCode: 300. ")),
             qPrintable(toasts.join('|')));
    QCOMPARE(current(), 13);
    QVERIFY(window->provisioningSection->setupAddressEdit->isVisible());
    QCOMPARE(window->provisioningSection->setupAddressEdit->text(), kRigAddress);
    // The refused password stays in the field, so the user can correct it without typing
    // everything again.
    QCOMPARE(window->provisioningSection->setupSecretEdit->text(), QStringLiteral("not the password"));
    QVERIFY(WindowFixture::bootLines().contains(QStringLiteral("uni100: setup failed code=300")));
    // The login failed, so no command may have reached the server.
    QVERIFY(fx.rig->calls().isEmpty());
}

void TestSetupWindowRig::cancelWhileTheKeyIsAsked()
{
    fx.clearPins();
    makeWindow();
    fillForm(kRigPassword);
    window->provisioningSection->setupContinueButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(window->sheets->sheetCard, 30000);
    // Held before the cancel, so that the closing of this sheet can be followed to its deletion.
    QPointer<QFrame> sheet = window->sheets->sheetOverlay;
    // Continue again cancels (the button stands under the sheet's dim).
    window->provisioningSection->onSetupContinue();
    // The page leaves its running state within the call itself; only the sheet needs time to slide
    // away.
    QVERIFY(!window->provisioningSection->setupPage->isInstalling());
    QVERIFY(window->provisioningSection->setupAddressEdit->isVisible());
    finishAnimations(window.get());
    QTRY_VERIFY(!sheet);
    // Leaves room for a late answer from the closed sheet or the ended run, which would show up as
    // a toast, a pin or a call.
    QTest::qWait(300);
    QVERIFY(toastLabelTexts(window.get()).isEmpty());
    QVERIFY(HostKeyPins::pinned(SshRig::kHost).isEmpty());
    QVERIFY(fx.rig->calls().isEmpty());
    // Puts back the pin cleared at the start, because ensureRigServer() does not restore it when
    // the rig is already the current server.
    HostKeyPins::pin(SshRig::kHost, fx.rig->hostFingerprint());
}

void TestSetupWindowRig::maintenanceFromTheWindow()
{
    ensureRigServer();
    makeWindow();
    // Polls five times a second, so the end of the update is noticed soon.
    window->provisioningSection->serverMaintenance()->pollIntervalMs = 200;
    // While connected, reboot and clear ask, then refuse and send nothing.
    window->state->setTunnelConnected(true);
    window->provisioningSection->onRebootServerClicked();
    // The question is the first label of the sheet, hence the first line of its text.
    QCOMPARE(sheetText(window.get()).section('\n', 0, 0),
             QStringLiteral("Do you want to reboot the server?"));
    sheetButton(window.get(), 0)->click();
    window->provisioningSection->onClearServerClicked();
    sheetButton(window.get(), 0)->click();
    // The full list is compared, so both refusals must be there in this order and nothing else.
    QCOMPARE(toastLabelTexts(window.get()),
             (QStringList{"Cannot reboot server during active connection",
                          "Cannot clear server from ORVO software during active connection"}));
    // A command sent in spite of the refusal would need a moment to reach the rig.
    QTest::qWait(300);
    QVERIFY(fx.rig->calls().isEmpty());

    // The update is allowed while connected; its polls end in one reboot question.
    QFile::remove(fx.rig->rootHome() + "/orvo-upgrade.done");
    // The mark of a finished update was deleted just before, so an old one cannot end the polling
    // early.
    window->provisioningSection->onUpdatePackagesClicked();
    QVERIFY(
        sheetText(window.get()).startsWith(QLatin1String("Do you want to update packages on the server?")));
    sheetButton(window.get(), 0)->click();
    // The title is taken from the program's own question, so the test follows a change of its
    // wording.
    const QString rebootQuestion =
        ServerMaintenance::question(ServerMaintenance::Ask::RebootAfterUpgrade).title;
    int asked = 0;
    QPointer<QFrame> seen;
    OrvoTest::waitFor(
        [&] {
            // The sheet that asked for the update may still be open while it closes, so the
            // overlay counts only with the title of the reboot question.
            if (window->sheets->sheetOverlay && window->sheets->sheetOverlay != seen &&
                sheetText(window.get()).startsWith(rebootQuestion)) {
                seen = window->sheets->sheetOverlay;
                ++asked;
            }
            return asked > 0;
        },
        60000);
    // After a timeout the count is still 0, and the message then lists the toasts, the calls and
    // the last ten log lines.
    QVERIFY2(asked == 1,
             qPrintable(toastLabelTexts(window.get()).join(" | ") + " / " + fx.rig->calls().join(" | ") +
                        " / " + fx.logLines.mid(fx.logLines.size() - 10).join(" | ")));
    QVERIFY(!window->provisioningSection->serverMaintenance()->upgradeInProgress());
    finishAnimations(window.get());
    window->grab().toImage().save(
        QDir(kShots).filePath(QStringLiteral("provisioning-rig-reboot-question.png")));
    QTest::qWait(1000); // polls still in flight ask nothing more
    // A second question would have opened a new overlay, so the same pointer shows that only one
    // was asked.
    QCOMPARE(window->sheets->sheetOverlay.data(), seen.data());

    // Confirmed while still connected: refused. Then down: sent.
    sheetButton(window.get(), 0)->click();
    QVERIFY(toastLabelTexts(window.get())
                .contains(QStringLiteral("Cannot reboot server during active connection")));
    window->state->setTunnelConnected(false);
    // Called directly, past the question, now that the tunnel counts as down.
    window->provisioningSection->doReboot();
    QTRY_VERIFY_WITH_TIMEOUT(toastLabelTexts(window.get()).contains(QStringLiteral("Reboot command sent")),
                             30000);
    QVERIFY2(fx.rig->calls().contains(QStringLiteral("reboot ")), qPrintable(fx.rig->calls().join('\n')));
    // The filter matches any call that contains the word. One hit means that the refused attempts
    // sent nothing and the accepted one sent a single command.
    QCOMPARE(fx.rig->calls().filter(QStringLiteral("reboot")).size(), 1);
}

QTEST_MAIN(TestSetupWindowRig)
#include "test-setup-window-rig.moc"
