// A share through the real window, offscreen, against the loopback sshd and
// our real orvo-server: the share page for "Анна" finds "anna" taken and makes
// "anna-2"; page 21 shows the code, which reads back to the link; the record
// and its sealed file are stored; revoking from the client sheet removes that
// user on the server and nothing else. Privileged: skips without root.
#include "gui/base/theme-palette.h"
#include "gui/provisioning/host-key-pins.h"
#include "gui/provisioning/install-merge.h"
#include "gui/provisioning/management-ssh.h"
#include "gui/provisioning/pages/share-conn-page.h"
#include "gui/provisioning/pages/share-page.h"
#include "gui/provisioning/provisioning-section.h"
#include "gui/provisioning/share-client-store.h"
#include "gui/provisioning/share-session.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/interface-startup.h"
#include "gui/widgets/seg-cell.h"
#include "tests/gui/provisioning/qr-decode.h"
#include "tests/gui/provisioning/rig-fixture.h"
#include "tests/gui/provisioning/share-window-helpers.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using OrvoTest::kRigPassword;
using OrvoTest::SshRig;
using namespace ShareTest;

namespace {

const QString kShots = QStringLiteral(ORVO_SCREENSHOT_DIR);

} // namespace

class TestShareWindowRig : public QObject
{
    Q_OBJECT

    OrvoTest::RigFixture fx;
    std::unique_ptr<MainWindow> window;
    QString serverFile;

    QString peerDir(const QString& id) const
    {
        return fx.rig->optDir() + QStringLiteral("/vpnbox/orvo/awg/peers/") + id;
    }
    int run(const QString& command);
    void settle();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void shareThenRevokeThroughThePages();
};

void TestShareWindowRig::initTestCase()
{
    fx.setUp();
    if (!fx.rig) QSKIP(qPrintable(fx.skipReason));
    QApplication::setFont(loadApplicationFonts(QStringLiteral(ORVO_BIN_DIR "/fonts"), QStringLiteral("en")));
    qApp->setStyleSheet(applicationStyleSheet(*activePalette));
    QVERIFY(QDir().mkpath(kShots));
    WindowFixture::reset();
    OrvoProvisioning::setLogSink([this](const QString& line) {
        fx.logLines << line;
        bootLog(line);
    });
    QSettings settings;
    settings.setValue(QStringLiteral("simpleMode"), false);

    // A first set-up puts orvo-server and the OWG plane on the server; its
    // result is the owner's server file, current, as the set-up page stores it.
    QJsonObject result;
    QVERIFY(fx.firstSetUp(&result));
    SetupRun setup{{}, {}, SshRig::kHost, SshRig::kPort, "root", kRigPassword};
    ServerStore store(&settings);
    serverFile = store.writeServerFile(mergeInstallResult({}, result, setup, 1));
    QVERIFY(!serverFile.isEmpty());
    store.addToServerList(serverFile);
    settings.setValue(QStringLiteral("lastConfig"), serverFile);

    window = std::make_unique<MainWindow>();
    QObject::disconnect(&window->ipc, nullptr, window.get(), nullptr);
    QVERIFY(WindowFixture::show(window.get()));
}

void TestShareWindowRig::cleanupTestCase()
{
    window.reset();
    fx.rig.reset();
    OrvoProvisioning::setLogSink({});
}

int TestShareWindowRig::run(const QString& command)
{
    int code = -100;
    window->provisioningSection->managementClient()->sshExecFor(
        serverFile, command, false, [&code](const QString&, int c, const QString&) { code = c; });
    OrvoTest::waitFor([&] { return code != -100; }, 30000);
    return code;
}

void TestShareWindowRig::settle()
{
    QCoreApplication::processEvents();
    window->settleNavigation();
    finishAnimations(window.get());
    QCoreApplication::processEvents();
}

void TestShareWindowRig::shareThenRevokeThroughThePages()
{
    // Somebody already holds the id "anna" on the server.
    QCOMPARE(run("orvo-server awg peer add --id anna"), 0);
    fx.logLines.clear();
    const QString name = QString::fromUtf8("Анна");

    window->showPage(OrvoUi::PageId::Share, true);
    QCOMPARE(window->provisioningSection->shareProto, QString("awg"));
    window->provisioningSection->sharePage->nameEdit()->setText(name);
    window->provisioningSection->sharePage->shareButton()->click();
    // While the user is made, the button and its status line are held.
    QVERIFY(!window->provisioningSection->sharePage->actionBlock()->isEnabled());
    QCOMPARE(window->provisioningSection->sharePage->statusLabel()->text(),
             QString("Creating a separate user on the server…"));
    const int result = OrvoUi::pageIndex(OrvoUi::PageId::ShareConnection);
    QVERIFY2(OrvoTest::waitFor([&] { return window->pages->currentIndex() == result; }, 90000),
             qPrintable(window->provisioningSection->sharePage->statusLabel()->text() + " / " +
                        fx.logLines.join(" | ")));
    QVERIFY(window->provisioningSection->sharePage->actionBlock()->isEnabled());
    QVERIFY(fx.logLines.contains("uni215: issue plane=awg id=anna attempt=0"));
    QVERIFY(fx.logLines.contains("uni215: issue plane=awg id=anna-2 attempt=1"));
    QVERIFY(QFileInfo::exists(peerDir("anna-2")));

    // The record and its sealed file, the owner's alone.
    const ShareClient record = window->provisioningSection->shareClientStore()->record(name);
    QCOMPARE(record.kind, QString("user"));
    QCOMPARE(record.id, QString("anna-2"));
    QCOMPARE(record.serverPath, serverFile);
    QFile sealed(ShareClientStore::shareClientFile(name));
    QVERIFY(sealed.open(QIODevice::ReadOnly));
    QVERIFY(sealed.readAll().startsWith("ORVO1"));
    QCOMPARE(sealed.permissions() & 0x0077, QFileDevice::Permissions());

    // Page 21: the note, one code that reads back to the link's data.
    settle();
    ShareConnPage* page = window->provisioningSection->shareConnPage;
    QCOMPARE(
        page->noteLabel()->text(),
        QString::fromUtf8("A separate user \"Анна\" is created on the server. Revoke them any time in the "
                          "Users tab."));
    QVERIFY(page->qrFrame()->isVisibleTo(page));
    const ShareContent& content = window->provisioningSection->shareSession()->content();
    const QStringList read = OrvoTest::decodeQr(page->qrLabel()->pixmap().toImage());
    QCOMPARE(read, content.qrParts);
    QCOMPARE(linkOfQrPart(read.value(0)), content.configText);
    QVERIFY(content.configText.startsWith("orvo://"));
    QVERIFY(window->grab().toImage().save(QDir(kShots).filePath("share-rig-result.png")));

    // Revoke from the users list: the info sheet, the question, Continue.
    fx.logLines.clear();
    window->showPage(OrvoUi::PageId::Share, true);
    window->provisioningSection->sharePage->usersCell()->click();
    settle();
    QFrame* row = rowWith(window.get(), window->provisioningSection->sharePage, name);
    QVERIFY(row);
    click(row);
    settle();
    QVERIFY(sheetTexts(window.get()).contains("Separate user on the server (OWG)"));
    sheetButton(window.get(), "Revoke")->click();
    settle();
    QCOMPARE(sheetTexts(window.get()).value(0), QString::fromUtf8("Revoke the config for a user - Анна?"));
    sheetButton(window.get(), "Continue")->click();
    QVERIFY2(
        OrvoTest::waitFor([&] { return toastLabelTexts(window.get()).contains("Access revoked"); }, 60000),
        qPrintable(toastLabelTexts(window.get()).join(" | ")));
    QCOMPARE(fx.logLines.value(0), QString("uni215: revoke plane=awg id=anna-2"));
    QVERIFY(!QFileInfo::exists(peerDir("anna-2")));
    QVERIFY(QFileInfo::exists(peerDir("anna")));
    QVERIFY(!window->provisioningSection->shareClientStore()->contains(name));
    QVERIFY(!QFileInfo::exists(ShareClientStore::shareClientFile(name)));
    settle();
    QVERIFY(!rowWith(window.get(), window->provisioningSection->sharePage, name));

    // No password and no key reached a log line.
    for (const QString& line : WindowFixture::bootLines() + fx.logLines)
        QVERIFY2(!line.contains(kRigPassword), qPrintable(line));
    QVERIFY(fx.runFolders().isEmpty());
}

QTEST_MAIN(TestShareWindowRig)
#include "test-share-window-rig.moc"
