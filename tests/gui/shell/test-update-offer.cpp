// The update check in the real window against a loopback HTTPS server with a
// test CA (update-test-server.h): a newer version opens the offer sheet;
// taking it shows the download's progress, runs the stub installer (it leaves
// a marker) and leaves through the quit path; a bad digest closes the progress
// and runs nothing; the start-up check is silent and follows `updateCheck`.
// Runs in a private network namespace (root) and skips without one.
#include "gui/app/mainwindow.h"
#include "gui/shell/pages/update-progress-sheet.h"
#include "gui/shell/shell-section.h"
#include "gui/shell/system-service-control.h"
#include "gui/shell/update-checker.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/sheet-card.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/gui/base/fake-pipe-server.h"
#include "tests/gui/base/fake-service-control.h"
#include "tests/gui/shell/update-test-server.h"
#include "tests/gui/support/window-probes.h"
#include "tests/support/test-environment.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <memory>

using WindowProbes::finishAnimations;

namespace {

// sheetButton compares the whole text, so this must stay equal to the label on the offer sheet's
// confirm button.
const QString kTake = QStringLiteral("Download and install");

QString sha256Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Labels come first and buttons after them, and the expected lists in the tests rely on that
// order. Empty labels are left out, and without a sheet the list is empty.
QStringList sheetTexts(MainWindow* window)
{
    QStringList texts;
    if (!window->sheets->sheetCard) return texts;
    for (QLabel* label : window->sheets->sheetCard->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) texts << label->text();
    }
    for (QPushButton* button : window->sheets->sheetCard->findChildren<QPushButton*>())
        texts << button->text();
    return texts;
}

// Returns null while there is no sheet or no button with exactly this text, so a test can poll it
// until the offer appears. Finishing the card's animations comes before the search, so a click
// does not meet a sheet still in motion.
QPushButton* sheetButton(MainWindow* window, const QString& text)
{
    if (!window->sheets->sheetCard) return nullptr;
    finishAnimations(window->sheets->sheetCard);
    for (QPushButton* button : window->sheets->sheetCard->findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// A toast is recognised by its shape: a frame directly under the window that carries a graphics
// effect. Other frames are skipped, so a change in how toasts are built or drawn must be followed
// here.
QStringList toastTexts(QWidget* window)
{
    QStringList texts;
    for (QFrame* frame : window->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!frame->graphicsEffect()) continue;
        for (QLabel* label : frame->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) texts << label->text();
        }
    }
    return texts;
}

} // namespace

class TestUpdateOffer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void offerFollowsTheVersion_data();
    void offerFollowsTheVersion();
    void laterDownloadsNothing();
    void takingTheOfferInstallsAndQuits();
    void badDigestClosesTheProgress();
    void startupCheckIsSilent();

private:
    void newWindow();
    // The script's text contains the marker's path, which differs with the temporary folder, so
    // its digest has to be computed at run time. The single quotes keep a path with spaces in one
    // piece.
    QByteArray stubInstaller() const
    {
        return "#!/bin/sh\necho started > '" + QFile::encodeName(marker()) + "'\n";
    }
    QString marker() const { return root.filePath(QStringLiteral("marker")); }

    QTemporaryDir root;
    UpdateTestServer server;
    FakeServiceControl control;
    // Declared last and so destroyed first, while the fake control, the server and the folder
    // still exist.
    std::unique_ptr<MainWindow> window;
};

void TestUpdateOffer::initTestCase()
{
    QVERIFY(root.isValid());
    QString why;
    // Comes before the server starts, because a socket belongs to the network namespace it was
    // created in. A skip here skips the whole class.
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    WindowFixture::prepare(root);
    OrvoTest::isolateFolders(root);
    QVERIFY2(server.start(&why), qPrintable(why));
}

void TestUpdateOffer::init()
{
    WindowFixture::reset();
    // Assigning a fresh object drops the state a previous test left in the fake, while its
    // address, handed over below, stays the same.
    control = FakeServiceControl();
    control.admin = true;
    setServiceControl(&control);
    // The tests compare the request list exactly, so entries from an earlier test would make them
    // fail.
    server.clearRequests();
    // takingTheOfferInstallsAndQuits leaves the marker behind, and badDigestClosesTheProgress
    // later requires that it does not exist.
    QFile::remove(marker());
    QSettings().setValue(QStringLiteral("updateUrl"), server.url(QStringLiteral("update.json")));
}

void TestUpdateOffer::cleanup()
{
    // The window goes first, while the fake service control is still installed.
    window.reset();
    setServiceControl(nullptr);
    // True is Qt's default; setting it again keeps a window's change to this application-wide flag
    // from reaching the next test.
    QApplication::setQuitOnLastWindowClosed(true);
}

void TestUpdateOffer::newWindow()
{
    window = std::make_unique<MainWindow>();
    // Must be set before a check starts: the server's certificate is signed by the test CA, which
    // the default configuration does not know.
    window->shellSection->updateChecker()->setSslConfiguration(server.tls());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestUpdateOffer::offerFollowsTheVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("offered");
    QTest::newRow("0.10.0 is newer than 0.8.0") << "0.10.0" << true;
    QTest::newRow("0.9.0-beta counts as 0.9.0") << "0.9.0-beta" << true;
    QTest::newRow("0.8 is not newer") << "0.8" << false;
    QTest::newRow("0.8.0.0 is not newer") << "0.8.0.0" << false;
}

void TestUpdateOffer::offerFollowsTheVersion()
{
    QFETCH(QString, version);
    QFETCH(bool, offered);
    // "ab" is no real SHA-256 digest, but this test stops at the offer and does not download
    // anything.
    QVERIFY(server.serveManifest(version, server.url(QStringLiteral("installer")), QStringLiteral("ab"),
                                 QStringLiteral("Faster reconnects.")));
    newWindow();
    window->shellSection->onCheckUpdatesClicked();
    // Checked without waiting, so the toast has to be shown within the click itself, before a
    // reply can arrive.
    QVERIFY(toastTexts(window.get()).contains(QStringLiteral("Checking for updates…")));
    if (!offered) {
        // Waiting for the final toast proves that the check has ended; the missing sheet would
        // mean nothing before that.
        QTRY_VERIFY_WITH_TIMEOUT(
            toastTexts(window.get()).contains(QStringLiteral("You have the latest version of ORVO VPN")),
            20000);
        QVERIFY(!window->sheets->sheetOverlay);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(window->sheets->sheetCard, 20000);
    QCOMPARE(sheetTexts(window.get()),
             (QStringList{"Update available: " + version, "Faster reconnects.", kTake, "Later"}));
}

void TestUpdateOffer::laterDownloadsNothing()
{
    // The installer and its digest are both valid here, so pressing Later is the one reason why no
    // download follows.
    QVERIFY(server.serveManifest(QStringLiteral("0.10.0"), server.url(QStringLiteral("installer")),
                                 sha256Hex(stubInstaller())));
    QVERIFY(server.serve(QStringLiteral("installer"), stubInstaller()));
    newWindow();
    window->shellSection->checkForUpdates(true);
    QTRY_VERIFY_WITH_TIMEOUT(sheetButton(window.get(), QStringLiteral("Later")), 20000);
    sheetButton(window.get(), QStringLiteral("Later"))->click();
    QTRY_VERIFY(!window->sheets->sheetOverlay);
    QVERIFY(!window->shellSection->updateProgress);
    // A log entry is the path, a space and the user agent. The single entry shows that the
    // manifest was fetched once and the installer was not.
    QCOMPARE(server.requests(), QStringList{"/update.json ORVO/1.0"});
}

// Taken: the progress sheet follows the download, the verified installer
// runs, and the interface leaves as the tray's Quit does (the service hears
// "quit", the event loop ends).
void TestUpdateOffer::takingTheOfferInstallsAndQuits()
{
    const QByteArray installer = stubInstaller();
    QVERIFY(server.serve(QStringLiteral("installer"), installer));
    QVERIFY(server.serveManifest(QStringLiteral("0.10.0"), server.url(QStringLiteral("installer")),
                                 sha256Hex(installer)));
    FakePipeServer pipe;
    QVERIFY(pipe.listen());
    newWindow();
    // Waits until the window has reached the pipe and sent its first request, so the "quit"
    // expected later has a connection to travel on.
    QTRY_COMPARE(pipe.lines(), QByteArrayList{R"({"type":"status"})"});
    window->shellSection->checkForUpdates(false);
    QTRY_VERIFY_WITH_TIMEOUT(sheetButton(window.get(), kTake), 20000);

    // exec() below blocks until something quits the application. If the update path does not, the
    // guard ends the loop after 30 seconds, and timedOut tells that ending from the real one.
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    guard.start(30000);
    // The click is queued so that it runs inside exec(); a quit requested before the loop starts
    // would have no effect. The progress checks sit here too, because the sheet must be up as soon
    // as the click returns.
    QTimer::singleShot(0, window.get(), [this] {
        sheetButton(window.get(), kTake)->click();
        QVERIFY(window->shellSection->updateProgress);
        QVERIFY(sheetTexts(window.get()).contains(QStringLiteral("Downloading ORVO 0.10.0")));
    });
    QApplication::exec();
    QVERIFY(!timedOut);
    // The installer is a process of its own and may write the marker after the event loop has
    // ended, hence the polling.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker()), 10000);
    QVERIFY(window->quitting);
    QVERIFY(pipe.lines().contains(R"({"type":"quit"})"));
    // The progress sheet is still open after quitting and shows its last step, unlike after a bad
    // digest, where it closes.
    QVERIFY(window->shellSection->updateProgress);
    QCOMPARE(window->shellSection->updateProgress->detail()->text(),
             QStringLiteral("Starting the installer…"));
    QCOMPARE(server.requests(), (QStringList{"/update.json ORVO/1.0", "/installer ORVO/1.0"}));
    window->ensurePage(OrvoUi::PageId::Log); // built when first shown, with what came before
    QVERIFY(window->shellSection->logView->toPlainText().contains(
        QLatin1String("update downloaded, launching installer")));
}

void TestUpdateOffer::badDigestClosesTheProgress()
{
    QVERIFY(server.serve(QStringLiteral("installer"), stubInstaller()));
    // A well-formed digest of other data: the manifest is accepted and the download starts, and
    // the mismatch shows up only when the received file is checked.
    QVERIFY(server.serveManifest(QStringLiteral("0.10.0"), server.url(QStringLiteral("installer")),
                                 sha256Hex("something else")));
    newWindow();
    window->shellSection->checkForUpdates(true);
    QTRY_VERIFY_WITH_TIMEOUT(sheetButton(window.get(), kTake), 20000);
    sheetButton(window.get(), kTake)->click();
    QVERIFY(window->shellSection->updateProgress);
    QTRY_VERIFY_WITH_TIMEOUT(
        toastTexts(window.get()).contains(QStringLiteral("Update failed integrity check — discarded")),
        20000);
    QTRY_VERIFY(!window->shellSection->updateProgress);
    window->ensurePage(OrvoUi::PageId::Log);
    QVERIFY(window->shellSection->logView->toPlainText().contains(QLatin1String("update sha256 mismatch")));
    // These two hold the point of the test: the window stays and the stub did not run. They come
    // after the failure toast, when the outcome is settled.
    QVERIFY(!window->quitting);
    QVERIFY(!QFile::exists(marker()));
}

// The start-up check: silent (no toast, only the offer), and only with `updateCheck` on.
void TestUpdateOffer::startupCheckIsSilent()
{
    QVERIFY(server.serveManifest(QStringLiteral("0.10.0"), server.url(QStringLiteral("installer")),
                                 QStringLiteral("ab")));
    newWindow();
    window->shellSection->onStartupUpdateCheck();
    // Replies are children of their network manager, so an empty list right after the call means
    // that no request was started.
    QVERIFY(window->shellSection->windowNetworkManager()->findChildren<QNetworkReply*>().isEmpty());
    QSettings().setValue(QStringLiteral("updateCheck"), true);
    // The same window now checks, so the setting is read at the call and needs no restart.
    window->shellSection->onStartupUpdateCheck();
    QTRY_VERIFY_WITH_TIMEOUT(sheetButton(window.get(), kTake), 20000);
    QVERIFY(toastTexts(window.get()).isEmpty());
    // One request in total: the first call, made with the setting still off, added none.
    QCOMPARE(server.requests(), QStringList{"/update.json ORVO/1.0"});
}

QTEST_MAIN(TestUpdateOffer)
#include "test-update-offer.moc"
