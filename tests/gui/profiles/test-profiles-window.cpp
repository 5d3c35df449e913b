// Server profiles in the real window, offscreen: import from the add page and
// from QR pictures, the error sheet, the servers page with probe results,
// removal, protocol switching, protocol and client settings, the Hysteria 2
// form, the rename sheet, and screenshots of the pages in both themes.
#include "gui/app/mainwindow.h"
#include "gui/base/theme-palette.h"
#include "gui/connection/connection-controller.h"
#include "gui/connection/connection-section.h"
#include "gui/monitoring/health-monitor.h"
#include "gui/monitoring/latency-probes.h"
#include "gui/monitoring/monitoring-section.h"
#include "gui/profiles/pages/add-connection-page.h"
#include "gui/profiles/pages/hysteria-page.h"
#include "gui/profiles/pages/proto-client-page.h"
#include "gui/profiles/pages/server-rename-sheet.h"
#include "gui/profiles/pages/servers-page.h"
#include "gui/profiles/profiles-section.h"
#include "gui/profiles/server-list-model.h"
#include "gui/profiles/server-seal.h"
#include "gui/provisioning/provisioning-section.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/interface-startup.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/click-frame.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/password-eye.h"
#include "gui/widgets/sheet-card.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/gui/support/test-data.h"
#include "tests/gui/support/window-probes.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <qrcodegen.hpp>

#include <memory>

using WindowFixture::send;

using TestData::json;
using TestData::readBytes;
using TestData::readProfile;
using WindowProbes::buttonIn;
using WindowProbes::clearToasts;
using WindowProbes::click;
using WindowProbes::clickAt;
using WindowProbes::finishAnimations;
using WindowProbes::labelTexts;
using WindowProbes::toastCards;
using WindowProbes::toastTexts;

namespace {

// The build defines the directory. initTestCase creates it and shoot writes each picture into it,
// so the paths do not depend on where the test runs.
const QString kShots = QStringLiteral(ORVO_SCREENSHOT_DIR);
// The link most import tests share: 131 characters, with no name in it, which is why the import is
// expected to call its server "Server 1". Tests compare the UUID and the sni value with the stored
// profile, so a change here has to be carried into those checks.
const QString kLink = QStringLiteral("vless://11111111-2222-3333-4444-555555555555@vpn.example.org:8443"
                                     "?type=tcp&security=reality&pbk=PUBKEY&sni=www.example.com&sid=ab12");

// The frame (a row) that holds a label with `text`.
QFrame* rowWith(QWidget* root, const QString& text)
{
    // Visibility is asked relative to root, so a row on a page that is not on screen still counts,
    // while a label hidden inside that page does not. From the label the search climbs to the
    // nearest ClickFrame and stops before root itself. The result is null when nothing matches, so
    // callers check it before they click.
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() != text || !label->isVisibleTo(root)) continue;
        for (QWidget* w = label->parentWidget(); w && w != root; w = w->parentWidget()) {
            if (auto* frame = qobject_cast<ClickFrame*>(w)) return frame;
        }
    }
    return nullptr;
}

// The general row (a frame the window runs clicks for) that holds `text`.
QFrame* hoverRowWith(QWidget* root, const QString& text)
{
    // These rows have no class of their own to look for, so each ancestor of the label is compared
    // with the window's list of hover rows. The cast needs root to be the MainWindow or to sit
    // inside it; a separate top-level widget would break it.
    auto* window = static_cast<MainWindow*>(root->window());
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() != text || !label->isVisibleTo(root)) continue;
        for (QWidget* w = label->parentWidget(); w && w != root; w = w->parentWidget()) {
            for (const WindowRows::HoverRow& row : window->rows.hoverRows) {
                if (row.row == w) return row.row;
            }
        }
    }
    return nullptr;
}

// A QR code of `text` on white, `scale` pixels a module, centred in `size`.
QImage qrPicture(const QString& text, int scale, QSize size = QSize())
{
    // The encoder picks the smallest code that holds the text, so the module count follows from
    // the length. kLink needs 49 modules a side. A text too long for any QR code makes the library
    // throw.
    const qrcodegen::QrCode code =
        qrcodegen::QrCode::encodeText(text.toUtf8().constData(), qrcodegen::QrCode::Ecc::MEDIUM);
    // Eight extra modules give the quiet zone of four on each side that a QR reader expects. For
    // kLink at scale 6 this is (49 + 8) * 6 = 342 pixels.
    const int side = (code.getSize() + 8) * scale;
    if (!size.isValid()) size = QSize(side, side);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Half of the spare room centres the code with its margin, and four modules more skip that
    // margin. With kLink at scale 40 in 4000 x 3000, side is 2280 and the first module starts at
    // (860 + 160, 360 + 160) = (1020, 520).
    const QPoint origin((size.width() - side) / 2 + 4 * scale, (size.height() - side) / 2 + 4 * scale);
    for (int y = 0; y < code.getSize(); ++y) {
        for (int x = 0; x < code.getSize(); ++x) {
            if (code.getModule(x, y))
                painter.fillRect(origin.x() + x * scale, origin.y() + y * scale, scale, scale, Qt::black);
        }
    }
    return image;
}

QString appLog()
{
    return readFile(appLogPath());
}

} // namespace

// Drives a real MainWindow through its pages and checks what a user action leaves behind: the
// profile file, the settings, the toasts, the sheets and the log. Qt Test calls init before each
// test and each data row, and init builds a fresh window through newWindow; cleanup destroys it.
// Network probes and the file dialog are replaced by lambdas that read probed, currentLatency and
// pickedFile when they are called, so a test steers the window by changing these members. Most
// tests put profiles in place with addServer, act on a page, then read the result back.
class TestProfilesWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void linkOnTheAddPage();
    void bareWordShowsTheErrorSheet();
    void importWhileConnectedOnlyLists();
    void keyFieldButtons();
    void pastedConfigOnTheAddPage();
    void simpleModeFoldsTheOptions();
    void settingsFileFromThePicker();
    void qrImport_data();
    void qrImport();
    void qrLongLinkImportsWhole();
    void serversPageOrderAndColours();
    void deleteRemovesTheShownFile();
    void deleteRefusedWhileConnected();
    void deletingTheLastServer();
    void protocolSwitchWritesThePlane();
    void protocolSheet();
    void protocolSettingsPage();
    void clientSettings();
    void clientSettingsFailureSaysWhy();
    void hysteriaForm();
    void renameWritesTheName();
    void cardSubtitleFollowsTheProbe();
    void renameFailureSaysWhy();
    void screenshots();

private:
    // Replaces the current window, so pointers into the old one are dead after the call.
    void newWindow(bool simpleMode = false);
    // Returns the path of the new profile file, which is also the server's key in the list, in the
    // catalog and in probed.
    QString addServer(const char* profile, bool current = false);
    QFrame* sheetCard() const;
    void shoot(const QString& name);

    // Also holds the pictures and configurations the tests hand to the import. Declared before
    // window, so it is destroyed after it.
    QTemporaryDir root;
    std::unique_ptr<MainWindow> window;
    // Keyed by file path. A path without an entry answers -1, which the servers page shows as
    // "offline".
    QHash<QString, int> probed; // what the fake all-servers probe answers
    int currentLatency = -1;    // what the fake current-server probe answers
    // Empty means that the user cancelled the dialog.
    QString pickedFile;         // what the fake file dialog answers
};

void TestProfilesWindow::initTestCase()
{
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
    // Saving an image does not create missing directories, so the folder has to exist before the
    // first shoot.
    QVERIFY(QDir().mkpath(kShots));
}

void TestProfilesWindow::init()
{
    WindowFixture::reset();
    // Profiles of the previous test must not survive: bareWordShowsTheErrorSheet, for one, asserts
    // that this directory is missing or empty.
    QDir(ServerStore::serversDir()).removeRecursively();
    // Tests check the log for lines that must be there and for text that must not, so each starts
    // without the log of the one before.
    QFile::remove(appLogPath());
    // The answers return to their defaults before the window exists, because its probes may ask
    // for them as soon as it does.
    probed.clear();
    currentLatency = -1;
    pickedFile.clear();
    newWindow();
}

void TestProfilesWindow::newWindow(bool simpleMode)
{
    // The old window goes first. Assigning the new one straight away would build it while the old
    // one still lived, and two windows would share the same settings and files.
    window.reset();
    // Written before the window is made, so that its pages are built in the wanted mode;
    // simpleModeFoldsTheOptions depends on this for the short placeholder and the folded list.
    QSettings().setValue(QStringLiteral("simpleMode"), simpleMode);
    QSettings().setValue(QStringLiteral("loggingEnabled"), true);
    // No probe leaves the machine: the measurements are the test's.
    LatencyProbes::Measures measures;
    // The member is read at the moment of the call, not copied here, so a test can change the
    // answer while the window is running, as cardSubtitleFollowsTheProbe does with 42.
    measures.current = [this](const QString&, int) { return currentLatency; };
    // All results come back together in the returned map, keyed by path; the report callback is
    // left unused.
    measures.servers = [this](const QList<ServerProbeTarget>& targets, const ServerLatencyReport&) {
        QMap<QString, int> result;
        for (const ServerProbeTarget& target : targets)
            result.insert(target.path, probed.value(target.path, -1));
        return result;
    };
    // The answer has one entry per target, each -1, so the list stays as long as the one that was
    // asked for.
    measures.services = [](const QList<ServiceProbeTarget>& targets) {
        return QList<int>(targets.size(), -1);
    };
    // Installed before the window is made, so that no probe created with it can begin with other
    // measures.
    LatencyProbes::setDefaultMeasures(measures);
    window = std::make_unique<MainWindow>();
    // Tests look pages up before they navigate to them, as serversPageOrderAndColours does with
    // ServersPage, so the pages have to exist from here on.
    WindowFixture::buildPages(window.get());
    // A real file dialog would block the test. This one answers at once with whatever pickedFile
    // holds at that moment.
    window->profilesSection->pickOpenFile = [this](const QString&, const QString&) { return pickedFile; };
    QVERIFY(WindowFixture::show(window.get()));
}

void TestProfilesWindow::cleanup()
{
    // The window is destroyed while the measures it uses are still in place. The defaults are
    // replaced afterwards, because the test's own lambdas capture this object and must not stay
    // installed beyond its life.
    window.reset();
    LatencyProbes::setDefaultMeasures(LatencyProbes::offlineMeasures());
    // The theme lives in globals that screenshots switches to light, so it is put back after each
    // test, also after one that failed halfway.
    WindowFixture::restoreDarkTheme();
}

QString TestProfilesWindow::addServer(const char* profile, bool current)
{
    // Goes through the store and not through an import, so it opens no page and leaves no toast.
    // Tests rely on that when they compare the complete list of toasts after one action.
    ServerStore& store = window->profilesSection->serverStore();
    const QString path = store.writeServerFile(json(profile));
    store.addToServerList(path);
    // Without the flag the server is listed but the current one stays as it was. With it, both the
    // catalog's current path and lastConfig name the new file.
    if (current) window->profilesSection->setActiveServer(path);
    return path;
}

QFrame* TestProfilesWindow::sheetCard() const
{
    // Null while no sheet is open, so tests also use it to ask whether one is.
    return window->sheets->sheetCard;
}

void TestProfilesWindow::linkOnTheAddPage()
{
    QSignalSpy listChanged(window->profilesSection, &ProfilesSection::serverListChanged);
    window->showPage(OrvoUi::PageId::AddConnection, false);
    QLineEdit* field = window->profilesSection->addPage->keyEdit();
    QVERIFY(field);
    // The blanks around the link test the trimming on import. The field itself must keep its text,
    // which the last check compares after trimming it again.
    field->setText(QStringLiteral("  ") + kLink + QStringLiteral(" "));
    QTest::keyClick(field, Qt::Key_Return);
    const QStringList list = QSettings().value(QStringLiteral("serverList")).toStringList();
    QCOMPARE(list.size(), 1);
    const QString path = list.first();
    QVERIFY(path.startsWith(ServerStore::serversDir() + QStringLiteral("/server-")));
    QVERIFY(readBytes(path).startsWith("ORVO1")); // sealed, never plain
    const QJsonObject profile = readProfile(path);
    QCOMPARE(profile.value(QLatin1String("xrayUuid")).toString(),
             QStringLiteral("11111111-2222-3333-4444-555555555555"));
    // The link carries no name, so the first server gets a numbered one.
    QCOMPARE(profile.value(QLatin1String("serverName")).toString(), QStringLiteral("Server 1"));
    // Made current the servers page's way: lastConfig, the state and the drawer's hook.
    QCOMPARE(window->catalog->currentPath(), path);
    QCOMPARE(QSettings().value(QStringLiteral("lastConfig")).toString(), path);
    QVERIFY(listChanged.count() >= 1);
    QCOMPARE(toastTexts(window.get()), QStringList{QStringLiteral("Config imported:\n") + path});
    QVERIFY(appLog().contains(QStringLiteral("imported → ") + path));
    QCOMPARE(field->text().trimmed(), kLink); // the field is left as it was
}

// A WireGuard configuration pasted into the key field imports as it came,
// lines and all.
void TestProfilesWindow::pastedConfigOnTheAddPage()
{
    window->showPage(OrvoUi::PageId::AddConnection, false);
    QLineEdit* field = window->profilesSection->addPage->keyEdit();
    QVERIFY(field);
    QGuiApplication::clipboard()->setText(QStringLiteral(
        "[Interface]\nPrivateKey = aGLblR9bwHCadQ1nuVGgqF4xbTNjmJ4liNQtsH2eeNX=\nAddress = 10.8.1.2/32\n\n"
        "[Peer]\nPublicKey = d29ybGQtd29ybGQtd29ybGQtd29ybGQtd29ybGQtd28=\nEndpoint = 192.0.2.7:51820\n"
        "AllowedIPs = 0.0.0.0/0\n"));
    // Uses the field's own paste and not setText, since the line breaks have to survive that path:
    // without them the sections and keys of the configuration would run together.
    field->paste();
    QTest::keyClick(field, Qt::Key_Return);
    const QStringList list = QSettings().value(QStringLiteral("serverList")).toStringList();
    QCOMPARE(list.size(), 1);
    const QJsonObject profile = readProfile(list.first());
    QCOMPARE(profile.value(QLatin1String("serverIpv4AddrIn")).toString(), QStringLiteral("192.0.2.7"));
    QVERIFY(!profile.value(QLatin1String("privateKey")).toString().isEmpty());
}

void TestProfilesWindow::bareWordShowsTheErrorSheet()
{
    window->showPage(OrvoUi::PageId::AddConnection, false);
    // One word with neither a link scheme nor a configuration section, so no format can claim it.
    window->profilesSection->addPage->keyEdit()->setText(QStringLiteral("justaword"));
    QTest::keyClick(window->profilesSection->addPage->keyEdit(), Qt::Key_Return);
    QVERIFY(sheetCard());
    const QStringList texts = labelTexts(sheetCard());
    QVERIFY2(texts.contains(QStringLiteral("Cannot import configuration")), qPrintable(texts.join('|')));
    QVERIFY(texts.contains(QStringLiteral(
        "ErrorCode: 900. The configuration has no data to connect to a server: the format is not recognized. "
        "Expected a vless://, orvo:// link, a WG/OWG config or an .ovpn file.")));
    QVERIFY(WindowFixture::bootLines().contains(QStringLiteral("uni99: import error code=900 kind=2")));
    // One button, and it only closes.
    QVERIFY(buttonIn(sheetCard(), QStringLiteral("Close")));
    QCOMPARE(sheetCard()->findChildren<QPushButton*>().size(), 1);
    // The directory was removed in init and comes back only with a first write, so both a missing
    // and an empty one prove that nothing was stored.
    QVERIFY(!QDir(ServerStore::serversDir()).exists() || QDir(ServerStore::serversDir()).isEmpty());
    // The log names the kind of input, never the input itself.
    QVERIFY(appLog().contains(QStringLiteral("import failed (file or text)")));
    QVERIFY(!appLog().contains(QStringLiteral("justaword")));
    buttonIn(sheetCard(), QStringLiteral("Close"))->click();
    QVERIFY(!window->sheets->sheetOverlay);
}

void TestProfilesWindow::importWhileConnectedOnlyLists()
{
    const QString current = addServer(R"({"serverName":"Home","serverIpv4AddrIn":"203.0.113.5"})", true);
    // Set after the first server became current and before the import, because the import is what
    // has to notice the tunnel. It may then add to the list, but must neither change the current
    // server nor ask for a deactivation.
    window->state->setTunnelConnected(true);
    QSignalSpy deactivated(window->profilesSection, &ProfilesSection::deactivateRequested);
    window->profilesSection->addPage->keyEdit()->setText(kLink);
    window->profilesSection->onImportClicked();
    const QStringList list = QSettings().value(QStringLiteral("serverList")).toStringList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(window->catalog->currentPath(), current);
    QCOMPARE(QSettings().value(QStringLiteral("lastConfig")).toString(), current);
    QCOMPARE(deactivated.count(), 0);
    QVERIFY(toastTexts(window.get()).first().startsWith(QStringLiteral("Config imported:\n")));
}

void TestProfilesWindow::keyFieldButtons()
{
    window->showPage(OrvoUi::PageId::AddConnection, false);
    // Lets the layout run first; without it the field and its buttons would not yet have the
    // widths compared below.
    QCoreApplication::processEvents();
    QLineEdit* field = window->profilesSection->addPage->keyEdit();
    QPushButton* paste = window->profilesSection->addPage->pasteKeyButton();
    QPushButton* clear = window->profilesSection->addPage->clearKeyButton();
    QVERIFY(paste->isVisible() && !clear->isVisible());
    // The button takes 40 percent of the field but never less than 83 pixels: a field of 300 gives
    // 120, while one of 200 would give 80 and so gets 83.
    QCOMPARE(paste->width(), std::max(83, int(field->width() * 0.4)));
    QCOMPARE(paste->x() + paste->width(), field->width());
    // Blanks count as an empty field: the Paste button stays and the text keeps the wide right
    // padding that leaves room for it. The first other character swaps Paste for the clear button
    // and narrows the padding to 56 pixels.
    field->setText(QStringLiteral("   "));
    QVERIFY(paste->isVisible());
    QVERIFY(field->styleSheet().contains(QStringLiteral("padding-right:180px")));
    field->setText(QStringLiteral("v"));
    QVERIFY(!paste->isVisible() && clear->isVisible());
    QVERIFY(field->styleSheet().contains(QStringLiteral("padding-right:56px")));
    clear->click();
    QVERIFY(field->text().isEmpty() && paste->isVisible());
    // Paste takes the clipboard, trimmed; an empty clipboard changes nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("  ") + kLink + QStringLiteral("\n"));
    paste->click();
    QCOMPARE(field->text(), kLink);
    QVERIFY(window->findChild<AddConnectionPage*>()->continueButton()->isVisible());
    QGuiApplication::clipboard()->clear();
    // Called directly, because the Paste button is hidden while the field holds text. An empty
    // clipboard must not wipe the link that is already there.
    window->profilesSection->onPasteKeyClicked();
    QCOMPARE(field->text(), kLink);
}

void TestProfilesWindow::simpleModeFoldsTheOptions()
{
    // The window from init was built in normal mode, so it is replaced here before any pointer
    // into it is taken.
    newWindow(true);
    auto* page = window->findChild<AddConnectionPage*>();
    QCOMPARE(window->profilesSection->addPage->keyEdit()->placeholderText(), QStringLiteral("Link"));
    // Asks isHidden and not isVisible, since the page has not been shown yet and isVisible would
    // be false for everything on it.
    QVERIFY(page->optionsList()->isHidden());
    window->showPage(OrvoUi::PageId::AddConnection, false);
    window->settleNavigation();
    // Measured after the navigation has settled and with the list folded. The same width is
    // expected later, when the scroll bar has a range, so the bar must not take room from the
    // content.
    const int folded = page->otherOptionsHeader()->width();
    click(page->otherOptionsHeader());
    QVERIFY(!page->optionsList()->isHidden());
    // The unfolded options scroll, and the content keeps its width.
    const auto* area = page->findChild<QScrollArea*>(QStringLiteral("orvoConfigScroll"));
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
    QCoreApplication::processEvents();
    QCOMPARE(page->otherOptionsHeader()->width(), folded);
    click(page->otherOptionsHeader());
    QVERIFY(page->optionsList()->isHidden());
}

// The settings-file row picks a file, recognised by its content.
void TestProfilesWindow::settingsFileFromThePicker()
{
    window->showPage(OrvoUi::PageId::AddConnection, false);
    pickedFile = QStringLiteral(ORVO_TEST_DATA_DIR "/profiles/owg.conf");
    QFrame* row =
        hoverRowWith(window->findChild<AddConnectionPage*>(), QStringLiteral("Connection settings file"));
    QVERIFY(row);
    click(row);
    const QStringList list = QSettings().value(QStringLiteral("serverList")).toStringList();
    QCOMPARE(list.size(), 1);
    // This key is in the stored profile only if the file was read as the kind of configuration it
    // holds.
    QVERIFY(readProfile(list.first()).contains(QLatin1String("Jc")));
    QCOMPARE(window->catalog->currentPath(), list.first());
    // A cancelled dialog does nothing.
    pickedFile.clear();
    click(row);
    QCOMPARE(QSettings().value(QStringLiteral("serverList")).toStringList().size(), 1);
}

// An empty toast marks a row that must succeed. Such a row ends with an import, so its logLine is
// never read and stays empty too.
void TestProfilesWindow::qrImport_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("code") << "code"
                          << ""
                          << "";
    // This picture has 12 million pixels and must pass, while the last row has 48 million and must
    // be refused. The rows pin down that the limit lies between the two, not its exact value.
    QTest::newRow("large photo is scaled") << "large"
                                           << ""
                                           << "";
    QTest::newRow("no code") << "blank"
                             << "No QR code found in the image"
                             << "qr import failed: no QR code found in the image";
    // Here a code is found but its text is blank. The user sees the same toast as for no code,
    // while the log line ends right after the colon because there is no error text to add.
    QTest::newRow("code of blanks") << "spaces"
                                    << "No QR code found in the image"
                                    << "qr import failed: \r\n";
    QTest::newRow("not an image") << "text"
                                  << "Cannot read the image file"
                                  << "qr import failed: cannot open image";
    QTest::newRow("beyond the size limit") << "huge"
                                           << "The image is too large to process"
                                           << "qr import failed: image too large";
}

void TestProfilesWindow::qrImport()
{
    QFETCH(QString, kind);
    QFETCH(QString, toast);
    // Each kind gets the .png ending, even the text file, so that row fails because of its content
    // and not because of its name.
    pickedFile = root.filePath(kind + QStringLiteral(".png"));
    if (kind == QLatin1String("code")) {
        QVERIFY(qrPicture(kLink, 6).save(pickedFile));
    } else if (kind == QLatin1String("large")) {
        QVERIFY(qrPicture(kLink, 40, QSize(4000, 3000)).save(pickedFile));
    } else if (kind == QLatin1String("blank")) {
        QImage white(400, 400, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(white.save(pickedFile));
    } else if (kind == QLatin1String("spaces")) {
        QVERIFY(qrPicture(QStringLiteral("   "), 6).save(pickedFile));
    } else if (kind == QLatin1String("text")) {
        QFile file(pickedFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture\n");
    } else {
        // One bit a pixel keeps 8000 x 6000 at 6 MB in memory; with 32 bits it would take 192 MB.
        // The size in pixels, which is what has to be refused, is the same.
        QImage huge(8000, 6000, QImage::Format_Mono);
        huge.fill(1);
        QVERIFY(huge.save(pickedFile));
    }
    window->profilesSection->pickAndImportQr();
    // A decoded link is not imported at once. The sheet shows it and asks, and the server appears
    // in the list after Import is pressed.
    if (toast.isEmpty()) {
        QVERIFY(sheetCard());
        const QStringList texts = labelTexts(sheetCard());
        QVERIFY2(texts.contains(QStringLiteral("Import from QR code?")), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("Decoded link: ") + kLink));
        QVERIFY(buttonIn(sheetCard(), QStringLiteral("Cancel")));
        buttonIn(sheetCard(), QStringLiteral("Import"))->click();
        const QStringList list = QSettings().value(QStringLiteral("serverList")).toStringList();
        QCOMPARE(list.size(), 1);
        QCOMPARE(readProfile(list.first()).value(QLatin1String("xraySni")).toString(),
                 QStringLiteral("www.example.com"));
        QCOMPARE(toastTexts(window.get()), QStringList{QStringLiteral("Config imported:\n") + list.first()});
        return;
    }
    // A failure is told by a toast alone: no sheet opens and the list stays empty.
    QVERIFY(!sheetCard());
    QCOMPARE(toastTexts(window.get()), QStringList{toast});
    QFETCH(QString, logLine);
    QVERIFY2(appLog().contains(logLine), qPrintable(appLog()));
    QVERIFY(QSettings().value(QStringLiteral("serverList")).toStringList().isEmpty());
}

// The sheet shows 140 characters and an ellipsis; Import takes all of it. A
// received text that names a file is never opened as one.
void TestProfilesWindow::qrLongLinkImportsWhole()
{
    // Makes the link longer than 300 characters. The filler is 300 - 131 + 15 = 184, where 15 is
    // the length of the host name it replaces; with the leading "s" and the 12 characters of the
    // domain the name has 197, and the link becomes 131 - 15 + 197 = 313.
    const QString sni = QStringLiteral("s") + QString(300 - kLink.size() + 15, QLatin1Char('x')) +
                        QStringLiteral(".example.com");
    QString link = kLink;
    link.replace(QStringLiteral("sni=www.example.com"), QStringLiteral("sni=") + sni);
    QVERIFY(link.size() >= 300);
    pickedFile = root.filePath(QStringLiteral("long.png"));
    QVERIFY(qrPicture(link, 4).save(pickedFile));
    window->profilesSection->pickAndImportQr();
    QVERIFY(
        labelTexts(sheetCard()).contains(QStringLiteral("Decoded link: ") + link.left(140) + QChar(0x2026)));
    buttonIn(sheetCard(), QStringLiteral("Import"))->click();
    const QStringList list = QSettings().value(QStringLiteral("serverList")).toStringList();
    QCOMPARE(list.size(), 1);
    // The name is 197 characters long, more than the 140 the sheet shows in total, so it can match
    // only if Import took the full link and not the shortened text.
    QCOMPARE(readProfile(list.first()).value(QLatin1String("xraySni")).toString(), sni);

    clearToasts(window.get());
    const QString local = root.filePath(QStringLiteral("local.conf"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file exists and looks like a proper configuration, so that opening it could succeed. The
    // error sheet and the unchanged list therefore show that the path was treated as text.
    file.write("[Interface]\nPrivateKey = a\n[Peer]\nPublicKey = b\nEndpoint = 203.0.113.1:51820\n");
    file.close();
    QVERIFY(qrPicture(local, 6).save(pickedFile));
    window->profilesSection->pickAndImportQr();
    buttonIn(sheetCard(), QStringLiteral("Import"))->click();
    QVERIFY(labelTexts(sheetCard()).contains(QStringLiteral("Cannot import configuration")));
    QCOMPARE(QSettings().value(QStringLiteral("serverList")).toStringList().size(), 1);
}

void TestProfilesWindow::serversPageOrderAndColours()
{
    // Added in the order C, A, B, which differs from the order by latency, so the sorting becomes
    // visible when the results arrive.
    const QString c = addServer(R"({"serverName":"C","serverIpv4AddrIn":"203.0.113.3"})");
    const QString a = addServer(R"({"serverName":"A","serverIpv4AddrIn":"203.0.113.1","sshUser":"root",
        "privateKey":"k","Jc":4})");
    const QString b = addServer(R"({"serverName":"B","serverIpv4AddrIn":"203.0.113.2"})", true);
    probed = {{c, 40}, {a, 12}, {b, -1}};
    auto* page = window->findChild<ServersPage*>();
    QVERIFY(page);
    QListView* list = page->listView();
    // Each row as shown: name, subtitle and latency label.
    const auto rows = [list] {
        QStringList out;
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            const QModelIndex row = list->model()->index(i, 0);
            QStringList texts{row.data(ServerListModel::NameRole).toString(),
                              row.data(ServerListModel::SubtitleRole).toString()};
            const QString latency = row.data(ServerListModel::LatencyTextRole).toString();
            if (!latency.isEmpty()) texts << latency;
            out << texts.join(QLatin1Char('|'));
        }
        return out;
    };
    window->showPage(OrvoUi::PageId::Servers, false);
    // Before the probe answers: the list's order, no latency.
    QCOMPARE(rows(), QStringList({"C|203.0.113.3", "A|OWG · root · 203.0.113.1", "B|203.0.113.2"}));
    // Answered servers come first, the fastest on top. B answers -1, which is the smallest number
    // but means no answer, so it has to sort last.
    QTRY_COMPARE(rows(), QStringList({"A|OWG · root · 203.0.113.1|12 ms", "C|203.0.113.3|40 ms",
                                      "B|203.0.113.2|offline"}));
    QCOMPARE(window->monitoringSection->serverLatencies.value(c), 40);
    QStringList colours;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        colours << list->model()->index(i, 0).data(ServerListModel::LatencyColourRole).toString();
    // 12 and 40 ms fall into the same band and share its colour; the server without an answer has
    // another.
    QCOMPARE(colours, QStringList({"#4ADE80", "#4ADE80", "#F87171"}));
    // The result changed the rows in place: the list was not filled again.
    QSignalSpy resets(page->model(), &QAbstractItemModel::modelReset);
    window->monitoringSection->serverLatencies.clear();
    // C drops from 40 to 5 ms and must overtake A at 12 ms, so the second result changes the order
    // and not just the text.
    probed = {{c, 5}, {a, 12}, {b, -1}};
    window->monitoringSection->probeServersLatency();
    QTRY_COMPARE(rows().value(0), QStringLiteral("C|203.0.113.3|5 ms"));
    QCOMPARE(resets.count(), 0);
    // The painted rows show the latency in its band's colour.
    list->resize(list->width(), list->height());
    // The viewport is grabbed, not the list, so that the pixels use the same coordinates as
    // visualRect.
    const QImage image = list->viewport()->grab().toImage();
    const QRect first = list->visualRect(list->model()->index(0, 0));
    bool green = false;
    // Searches the right end of the first row, where the latency is painted. The thresholds leave
    // room for smoothed glyph edges around #4ADE80, which is 74, 222, 128: red below 140, green
    // above 150, blue below 160.
    for (int x = first.right() - 80; x < first.right() - 28 && !green; ++x)
        for (int y = first.top(); y <= first.bottom() && !green; ++y) {
            const QColor pixel = image.pixelColor(x, y);
            green = pixel.green() > 150 && pixel.red() < 140 && pixel.blue() < 160;
        }
    QVERIFY(green);
    // A row makes its server current and opens the card.
    const QModelIndex rowA = list->model()->index(1, 0);
    QCOMPARE(rowA.data(ServerListModel::PathRole).toString(), a);
    clickAt(list->viewport(), list->visualRect(rowA).center());
    QCOMPARE(window->catalog->currentPath(), a);
    QCOMPARE(window->pages->currentIndex(), OrvoUi::pageIndex(OrvoUi::PageId::ServerCard));
}

void TestProfilesWindow::deleteRemovesTheShownFile()
{
    const QString a = addServer(R"({"serverName":"A","serverIpv4AddrIn":"203.0.113.1"})");
    const QString b = addServer(R"({"serverName":"B","serverIpv4AddrIn":"203.0.113.2"})");
    const QString c = addServer(R"({"serverName":"C","serverIpv4AddrIn":"203.0.113.3"})");
    // The member names a file that has gone; the card shows lastConfig's, B.
    QSettings().setValue(QStringLiteral("lastConfig"), b);
    window->catalog->follow(root.filePath(QStringLiteral("gone.json")));
    QCOMPARE(window->profilesSection->serverDisplayName(), QStringLiteral("B"));
    QSignalSpy deactivated(window->profilesSection, &ProfilesSection::deactivateRequested);
    window->profilesSection->onDeleteServerClicked();
    QFrame* question = nullptr;
    // The question is shown among the toast cards and not as a sheet, so it is found by its text.
    // Its answers are hover rows, not push buttons.
    for (QFrame* card : toastCards(window.get())) {
        if (labelTexts(card).contains(
                QStringLiteral("Do you want to remove the server from application? All "
                               "installed ORVO services will still remain on the server.")))
            question = card;
    }
    QVERIFY(question);
    QFrame* yes = hoverRowWith(question, QStringLiteral("Yes"));
    QVERIFY(yes);
    click(yes);
    QVERIFY(QFileInfo::exists(a) && !QFileInfo::exists(b) && QFileInfo::exists(c));
    // The others keep their order, and the first of them becomes the current server in the catalog
    // and in lastConfig.
    QCOMPARE(QSettings().value(QStringLiteral("serverList")).toStringList(), QStringList({a, c}));
    QCOMPARE(window->catalog->currentPath(), a);
    QCOMPARE(QSettings().value(QStringLiteral("lastConfig")).toString(), a);
    QCOMPARE(deactivated.count(), 1);
    QVERIFY(WindowFixture::bootLines().contains(QStringLiteral("ipc send: deactivate (remove server)")));
    QVERIFY(toastTexts(window.get()).contains(QStringLiteral("Server deleted")));
    QCOMPARE(window->pages->currentIndex(), OrvoUi::pageIndex(OrvoUi::PageId::Servers));
}

void TestProfilesWindow::deleteRefusedWhileConnected()
{
    const QString a = addServer(R"({"serverIpv4AddrIn":"203.0.113.1"})", true);
    window->state->setTunnelConnected(true);
    window->profilesSection->onDeleteServerClicked();
    // The whole toast list is compared, so this also shows that the question about removal was not
    // asked.
    QCOMPARE(toastTexts(window.get()),
             QStringList{QStringLiteral("Cannot remove server during active connection")});
    QVERIFY(QFileInfo::exists(a));
}

void TestProfilesWindow::deletingTheLastServer()
{
    const QString a = addServer(R"({"serverIpv4AddrIn":"203.0.113.1"})", true);
    // Skips the question and deletes at once. With no server left, lastConfig is removed as a key
    // and not just emptied, and the window goes to Home, as there is no list to return to.
    window->profilesSection->deleteCurrentServer();
    QVERIFY(!QFileInfo::exists(a));
    QVERIFY(!QSettings().contains(QStringLiteral("lastConfig")));
    QVERIFY(window->catalog->currentPath().isEmpty());
    QCOMPARE(window->pages->currentIndex(), OrvoUi::pageIndex(OrvoUi::PageId::Home));
}

void TestProfilesWindow::protocolSwitchWritesThePlane()
{
    // The top level holds the values in use, here those with key "A", and plane_wireguard keeps a
    // set of its own with key "W". Switching has to bring the second set to the top level, address
    // and key together.
    const QString path = addServer(R"({"serverIpv4AddrIn":"203.0.113.7","deviceIpv4Address":"10.8.2.2/32",
        "privateKey":"A","Jc":4,"awgInstalled":true,"wgInstalled":true,
        "plane_wireguard":{"deviceIpv4Address":"10.8.1.2/32","privateKey":"W","wgInstalled":true}})",
                                   true);
    window->showPage(OrvoUi::PageId::Protocols, false);
    QWidget* page = window->pages->currentWidget();
    QFrame* wireguard = rowWith(page, QStringLiteral("WireGuard"));
    QVERIFY(wireguard);
    window->state->setTunnelConnected(true);
    click(wireguard);
    QCOMPARE(toastTexts(window.get()),
             QStringList{QStringLiteral("Cannot change the protocol while a tunnel is connected.")});
    // The refused click must not touch the file: the profile had no protocol entry and still has
    // none.
    QVERIFY(!readProfile(path).contains(QLatin1String("protocol")));
    window->state->setTunnelConnected(false);
    click(wireguard);
    const QJsonObject profile = readProfile(path);
    QCOMPARE(profile.value(QLatin1String("protocol")).toString(), QStringLiteral("wireguard"));
    QCOMPARE(profile.value(QLatin1String("deviceIpv4Address")).toString(), QStringLiteral("10.8.1.2/32"));
    QCOMPARE(profile.value(QLatin1String("privateKey")).toString(), QStringLiteral("W"));
    QVERIFY(WindowFixture::bootLines().contains(QStringLiteral("proto: active -> wireguard")));
    // The rows were rebuilt: WireGuard now wears the active mark's glow.
    QCoreApplication::processEvents();
    // The old pointer is only compared, never used, because its frame may already be gone.
    QVERIFY(rowWith(page, QStringLiteral("WireGuard")) != wireguard);
}

void TestProfilesWindow::protocolSheet()
{
    const QString path = addServer(R"({"serverIpv4AddrIn":"203.0.113.7","privateKey":"A","Jc":4,
        "xrayUuid":"u","xrayPublicKey":"p"})",
                                   true);
    window->profilesSection->openProtoSheet();
    // A QPointer turns null when the overlay is deleted, so the comparison after the second open
    // cannot use a dead frame.
    QPointer<QFrame> overlay = window->sheets->protoOverlay;
    QVERIFY(overlay);
    window->profilesSection->openProtoSheet(); // a second open while it stands does nothing
    QCOMPARE(window->sheets->protoOverlay.data(), overlay.data());
    for (const char* title : {"OWG", "WireGuard", "XRay", "IPsec", "OpenVPN"})
        QVERIFY2(rowWith(overlay, QString::fromLatin1(title)), title);
    // The card moves while it opens, so its position is compared only after the animations have
    // been run to the end.
    finishAnimations(overlay);
    // A tenth of the window's height, but at most 68 pixels: a height of 600 gives 60, one of 800
    // would give 80 and is held at 68.
    QCOMPARE(window->sheets->protoCard->y(), qMin(window->height() / 10, 68));
    // An installed row switches and closes the sheet.
    click(rowWith(overlay, QStringLiteral("XRay")));
    QCOMPARE(readProfile(path).value(QLatin1String("protocol")).toString(), QStringLiteral("xray"));
    QVERIFY(!window->sheets->protoOverlay);
}

void TestProfilesWindow::protocolSettingsPage()
{
    const QString path = addServer(R"({"serverIpv4AddrIn":"203.0.113.7","sshUser":"root","sshPassword":"pw",
        "sshPort":2222,"privateKey":"A","Jc":4,"plane_awg":{"privateKey":"A"}})",
                                   true);
    QWidget* page = window->pages->widget(OrvoUi::pageIndex(OrvoUi::PageId::ProtocolSettings));
    // Gathers the visible wording of the page in the order of its labels, so one comparison covers
    // which rows exist and how they are sorted.
    const auto rows = [page] {
        QStringList out;
        for (const QString& text : labelTexts(page)) {
            if (!text.isEmpty()) out << text;
        }
        return out;
    };
    // The page shows the protocol named here, so the id is set before showPage. This profile has
    // no XRay data, which leaves the title and the removal row; the other protocol, with stored
    // data, gets all four.
    window->profilesSection->protoSettingsId = QStringLiteral("xray");
    window->showPage(OrvoUi::PageId::ProtocolSettings, false);
    QCoreApplication::processEvents();
    QCOMPARE(rows(), QStringList({"XRay settings", "Remove XRay"}));
    window->profilesSection->protoSettingsId = QStringLiteral("awg");
    window->showPage(OrvoUi::PageId::ProtocolSettings, false);
    window->profilesSection->refreshProtoSettingsPage(); // twice: still one set of rows
    QCoreApplication::processEvents();
    QCOMPARE(rows(), QStringList({"OWG settings", "OWG connection settings", "Clear profile", "Remove OWG"}));
    QVERIFY(WindowFixture::bootLines().contains(QStringLiteral("PROTOSettingsPage-LAYOUT-v34b")));

    // Clear profile: refused on the active protocol while connected.
    window->state->setTunnelConnected(true);
    window->profilesSection->confirmClearProfile(QStringLiteral("awg"), QStringLiteral("OWG"));
    QCOMPARE(toastTexts(window.get()),
             QStringList{QStringLiteral("Unable to clear the profile while there is an active connection")});
    // The same request for a protocol that is not the active one goes through to the question,
    // even while the tunnel is up.
    window->profilesSection->confirmClearProfile(QStringLiteral("wireguard"), QStringLiteral("WireGuard"));
    QVERIFY(labelTexts(sheetCard()).contains(QStringLiteral("Clear WireGuard profile?")));
    window->sheets->closeSheet();
    window->state->setTunnelConnected(false);
    clearToasts(window.get());
    QFrame* clearRow = hoverRowWith(page, QStringLiteral("Clear profile"));
    QVERIFY(clearRow);
    click(clearRow);
    QVERIFY(labelTexts(sheetCard()).contains(QStringLiteral("Clear OWG profile?")));
    buttonIn(sheetCard(), QStringLiteral("Continue"))->click();
    QVERIFY(!readProfile(path).contains(QLatin1String("plane_awg")));
    QCOMPARE(toastTexts(window.get()), QStringList{QStringLiteral("OWG cached profile cleared")});

    // Remove hands the server's SSH details to the setup page.
    QLineEdit address(window.get());
    QLineEdit user(window.get());
    QLineEdit secret(window.get());
    window->provisioningSection->setupAddressEdit = &address;
    window->provisioningSection->setupUserEdit = &user;
    window->provisioningSection->setupSecretEdit = &secret;
    QFrame* removeRow = hoverRowWith(page, QStringLiteral("Remove OWG"));
    QVERIFY(removeRow);
    click(removeRow);
    QVERIFY(labelTexts(sheetCard()).contains(QStringLiteral("Remove OWG from the server?")));
    buttonIn(sheetCard(), QStringLiteral("Continue"))->click();
    QCOMPARE(window->provisioningSection->pending.removalTarget, QStringLiteral("awg"));
    QCOMPARE(window->provisioningSection->pending.role, QStringLiteral("remove"));
    // The port from the profile is appended to the address, as the setup page is given host and
    // port in one field.
    QCOMPARE(address.text(), QStringLiteral("203.0.113.7:2222"));
    QCOMPARE(user.text(), QStringLiteral("root"));
    QCOMPARE(secret.text(), QStringLiteral("pw"));
    QCOMPARE(window->pages->currentIndex(), OrvoUi::pageIndex(OrvoUi::PageId::ServerSetup));
}

void TestProfilesWindow::clientSettings()
{
    // The MTU stands in two places with different values, 1420 at the top level and 1280.9 in
    // plane_awg. The form must show the second, cut to 1280. The keepalive is missing there, so it
    // comes from the top level.
    const QString path = addServer(R"({"serverIpv4AddrIn":"203.0.113.7","deviceIpv4Address":"10.8.2.2/32",
        "privateKey":"A","Jc":4,"deviceMTU":1420,"persistentKeepalive":"25","serverName":"Home",
        "plane_awg":{"deviceMTU":1280.9,"privateKey":"A"}})",
                                   true);
    window->profilesSection->protoSettingsId = QStringLiteral("awg");
    window->showPage(OrvoUi::PageId::ProtoClient, false);
    auto* page = window->findChild<ProtoClientPage*>();
    QList<QLineEdit*> fields = page->fields();
    QCOMPARE(fields.size(), 11);
    QCOMPARE(fields[0]->property("cfgKey").toString(), QStringLiteral("deviceMTU"));
    QCOMPARE(fields[0]->text(), QStringLiteral("1280")); // the snapshot's, which connects
    QCOMPARE(fields[1]->text(), QStringLiteral("25"));
    QCOMPARE(fields[2]->text(), QStringLiteral("4"));
    // The raw bytes are kept, so the comparison after the refused save proves that the file was
    // not written at all, not even with the same values.
    const QByteArray before = readBytes(path);
    // 575 and, further down, 181 lie one step outside their ranges. The MTU is made valid before
    // the keepalive is tried, because the form reports the first value it rejects.
    fields[0]->setText(QStringLiteral("575"));
    page->saveButton()->click();
    QCOMPARE(toastTexts(window.get()), QStringList{QStringLiteral("MTU must be 576-1500")});
    QCOMPARE(readBytes(path), before);
    clearToasts(window.get());
    fields[0]->setText(QStringLiteral("1380"));
    fields[1]->setText(QStringLiteral("181"));
    page->saveButton()->click();
    QCOMPARE(toastTexts(window.get()), QStringList{QStringLiteral("Keepalive must be 0-180")});
    clearToasts(window.get());
    fields[1]->setText(QStringLiteral("30"));
    // This field is saved as typed: "abc" is not a number, yet the save succeeds and Jmin holds
    // that text.
    fields[3]->setText(QStringLiteral("abc"));
    page->saveButton()->click();
    QCOMPARE(toastTexts(window.get()), QStringList{QStringLiteral("Saved. Applies on next connect")});
    const QJsonObject profile = readProfile(path);
    QCOMPARE(profile.value(QLatin1String("deviceMTU")).toInt(), 1380);
    QCOMPARE(profile.value(QLatin1String("persistentKeepalive")).toString(), QStringLiteral("30"));
    QCOMPARE(profile.value(QLatin1String("Jmin")).toString(), QStringLiteral("abc"));
    QCOMPARE(profile.value(QLatin1String("serverName")).toString(), QStringLiteral("Home"));
    // The snapshot that connects holds them too.
    QCOMPARE(profile.value(QLatin1String("plane_awg")).toObject().value(QLatin1String("deviceMTU")).toInt(),
             1380);
    QVERIFY(WindowFixture::bootLines().contains(QStringLiteral("protoClient: config written")));
}

// A file that does not read is never replaced by the eleven fields alone.
void TestProfilesWindow::clientSettingsFailureSaysWhy()
{
    const QString path = addServer(R"({"serverIpv4AddrIn":"203.0.113.7","privateKey":"A","Jc":4})", true);
    // The page is opened while the file is still good; the damage is done after that, so the
    // failure happens on Save.
    window->showPage(OrvoUi::PageId::ProtoClient, false);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Keeps the mark that sealed files begin with, so the content fails as a damaged sealed file
    // and not as some other format.
    file.write("ORVO1 damaged");
    file.close();
    auto* page = window->findChild<ProtoClientPage*>();
    // Both values are within range, so the save gets past the checks of the form and reaches the
    // file.
    page->fields()[0]->setText(QStringLiteral("1400"));
    page->fields()[1]->setText(QStringLiteral("25"));
    page->saveButton()->click();
    QCOMPARE(toastTexts(window.get()),
             QStringList{QStringLiteral("Cannot write config: the server file cannot be read")});
    QCOMPARE(readBytes(path), QByteArray("ORVO1 damaged"));
}

void TestProfilesWindow::hysteriaForm()
{
    window->showPage(OrvoUi::PageId::Hysteria, false);
    auto* page = window->findChild<HysteriaPage*>();
    QList<QLineEdit*> fields = page->fields();
    QCOMPARE(fields.size(), 7);
    // Both secret fields start hidden, and the address stays readable. The eye button is a child
    // of its field and toggles that field's echo mode back and forth.
    QCOMPARE(fields[2]->echoMode(), QLineEdit::Password);
    QCOMPARE(fields[4]->echoMode(), QLineEdit::Password);
    QCOMPARE(fields[0]->echoMode(), QLineEdit::Normal);
    auto* eye = fields[2]->findChild<PasswordEye*>();
    QVERIFY(eye);
    eye->click();
    QCOMPARE(fields[2]->echoMode(), QLineEdit::Normal);
    eye->click();
    QCOMPARE(fields[2]->echoMode(), QLineEdit::Password);

    page->addButton()->click();
    QCOMPARE(toastTexts(window.get()),
             QStringList{QStringLiteral("Server address and auth password are required")});
    clearToasts(window.get());
    fields[0]->setText(QStringLiteral(" hy.example.org "));
    // Address and password are filled in first, otherwise their own message would come before the
    // one about the port. 70000 is above the highest port, 65535.
    fields[1]->setText(QStringLiteral("70000"));
    fields[2]->setText(QStringLiteral("secret"));
    page->addButton()->click();
    QCOMPARE(toastTexts(window.get()),
             QStringList{QStringLiteral("The port must be a number from 1 to 65535")});
    QVERIFY(QSettings().value(QStringLiteral("serverList")).toStringList().isEmpty());
    clearToasts(window.get());
    fields[1]->setText(QStringLiteral("8443"));
    page->addButton()->click();
    const QStringList list = QSettings().value(QStringLiteral("serverList")).toStringList();
    QCOMPARE(list.size(), 1);
    const QJsonObject profile = readProfile(list.first());
    QCOMPARE(profile.value(QLatin1String("xrayServerPort")).toInt(), 8443);
    // No name is asked for here, so the trimmed address becomes the server's name.
    QCOMPARE(profile.value(QLatin1String("serverName")).toString(), QStringLiteral("hy.example.org"));
    QCOMPARE(window->catalog->currentPath(), list.first());
    QCOMPARE(toastTexts(window.get()), QStringList{QStringLiteral("Hysteria2 server added")});
    QCOMPARE(window->pages->currentIndex(), OrvoUi::pageIndex(OrvoUi::PageId::ServerCard));
    QCOMPARE(fields[0]->text(), QStringLiteral(" hy.example.org ")); // kept after the add
}

// The card's subtitle carries the latency text and follows each probe result.
void TestProfilesWindow::cardSubtitleFollowsTheProbe()
{
    addServer(R"({"serverIpv4AddrIn":"203.0.113.7"})", true);
    window->showPage(OrvoUi::PageId::ServerCard, false);
    QVERIFY(window->provisioningSection->cardSubtitle);
    // Without a tunnel the text is 0 ms, even though the fake measure would answer -1 at this
    // point.
    QCOMPARE(window->provisioningSection->cardSubtitle->text(),
             QStringLiteral("203.0.113.7  •  0 ms")); // no tunnel
    // Set before the tunnel is reported as connected, so that whichever probe run comes next
    // already answers 42. The subtitle is then awaited, since the result may arrive later through
    // the event loop.
    currentLatency = 42;
    window->connectionSection->connection->applyStatus({{"connected", true}, {"state", "connected"}});
    window->monitoringSection->monitor->probes()->latencyTick(); // the next run, without its 10 s wait
    QTRY_COMPARE(window->provisioningSection->cardSubtitle->text(), QStringLiteral("203.0.113.7  •  42 ms"));
}

void TestProfilesWindow::renameWritesTheName()
{
    // Another server already has a numbered name, which the fallback name of the unnamed one must
    // not repeat.
    addServer(R"({"serverName":"Server 2","serverIpv4AddrIn":"203.0.113.1"})");
    const QString path = addServer(R"({"serverIpv4AddrIn":"203.0.113.7"})", true);
    QWidget* card = window->pages->widget(OrvoUi::pageIndex(OrvoUi::PageId::ServerCard));
    window->showPage(OrvoUi::PageId::ServerCard, false);
    QSignalSpy listChanged(window->profilesSection, &ProfilesSection::serverListChanged);
    window->profilesSection->openServerRenameSheet(card);
    QPointer<ServerRenameSheet> sheet = window->profilesSection->renameOverlay;
    QVERIFY(sheet);
    // The sheet lies at the bottom of the page, 190 pixels high over the full width. Its card
    // starts 8 pixels down and takes the remaining 182.
    QCOMPARE(sheet->geometry(), QRect(0, card->height() - 190, card->width(), 190));
    QCOMPARE(window->profilesSection->renameOverlay->card()->geometry(), QRect(0, 8, card->width(), 182));
    QLineEdit* field = sheet->nameField();
    QCOMPARE(field->text(), QStringLiteral("Server 1")); // the numbered fallback name
    // The name is selected on opening, so typing replaces it.
    QCOMPARE(field->selectedText(), field->text());
    window->profilesSection->openServerRenameSheet(card); // one sheet at a time
    QCOMPARE(card->findChildren<ServerRenameSheet*>().size(), 1);
    // The sheet follows its page on a window resize.
    window->resize(380, 800);
    QTRY_COMPARE(sheet->geometry(), QRect(0, card->height() - 190, card->width(), 190));

    // 32 characters with the blanks, which the field cuts to 30. The limit applies to the text as
    // typed, before any trimming.
    field->setText(QStringLiteral("  Office in the city centre of  "));
    QCOMPARE(field->text().size(), 30);
    field->setText(QStringLiteral("  Office "));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(readProfile(path).value(QLatin1String("serverName")).toString(), QStringLiteral("Office"));
    QCOMPARE(listChanged.count(), 1);
    QCOMPARE(window->profilesSection->serverDisplayName(), QStringLiteral("Office"));
    QCOMPARE(toastTexts(window.get()), QStringList{QStringLiteral("The server has been renamed.")});
    QVERIFY(!window->profilesSection->renameOverlay);
    // The section forgets the sheet at once, while the widget itself is deleted a little later, so
    // this check has to wait.
    QTRY_VERIFY(!sheet);

    // The unchanged name and a blank one close without writing or a toast.
    clearToasts(window.get());
    // The first text equals the stored name and the second is empty after trimming. The signal
    // count below must still be 1, from the rename above.
    for (const QString& text : {QStringLiteral("Office"), QStringLiteral("   ")}) {
        window->profilesSection->openServerRenameSheet(card);
        window->profilesSection->renameOverlay->nameField()->setText(text);
        QTest::keyClick(window->profilesSection->renameOverlay->nameField(), Qt::Key_Return);
        QVERIFY(!window->profilesSection->renameOverlay);
    }
    QVERIFY(toastTexts(window.get()).isEmpty());
    QCOMPARE(listChanged.count(), 1);
    QVERIFY(WindowFixture::bootLines().contains(QStringLiteral("rename-sheet: close")));
}

void TestProfilesWindow::renameFailureSaysWhy()
{
    const QString path = addServer(R"({"serverIpv4AddrIn":"203.0.113.7"})", true);
    // The server is current and listed before its file is damaged, so the sheet can still open and
    // the failure comes when the new name is to be written.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("ORVO1 damaged");
    file.close();
    QWidget* card = window->pages->widget(OrvoUi::pageIndex(OrvoUi::PageId::ServerCard));
    window->profilesSection->openServerRenameSheet(card);
    window->profilesSection->renameOverlay->nameField()->setText(QStringLiteral("Office"));
    QTest::keyClick(window->profilesSection->renameOverlay->nameField(), Qt::Key_Return);
    const QStringList toasts = toastTexts(window.get());
    QCOMPARE(toasts.size(), 1);
    QVERIFY2(toasts.first().startsWith(QStringLiteral("Cannot rename the server: cannot read ")),
             qPrintable(toasts.first()));
    QCOMPARE(readBytes(path), QByteArray("ORVO1 damaged")); // never replaced by the name alone
}

void TestProfilesWindow::shoot(const QString& name)
{
    QCoreApplication::processEvents();
    // The picture is taken when nothing moves any more: pending events run first, then the page
    // change and the animations are brought to their end, and a last round of events applies the
    // resulting layout.
    window->settleNavigation();
    finishAnimations(window.get());
    QCoreApplication::processEvents();
    QVERIFY(window->grab().toImage().save(QDir(kShots).filePath(name)));
}

void TestProfilesWindow::screenshots()
{
    for (const bool light : {false, true}) {
        // The theme globals and the style sheet are switched before newWindow, so that the new
        // window is built in that theme from the start.
        lightTheme = light;
        activePalette = light ? &kLightPalette : &kDarkPalette;
        qApp->setStyleSheet(applicationStyleSheet(*activePalette));
        // The server list in the settings would still name the files of the first pass, which the
        // next line removes. This must come before newWindow, which writes the settings it needs
        // afresh.
        QSettings().clear();
        QDir(ServerStore::serversDir()).removeRecursively();
        newWindow();
        const QString theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        // Four servers that differ in protocol, name and latency, so that the servers page shows
        // varied rows, among them one without a name and one that does not answer.
        const QString home =
            addServer(R"({"serverName":"Home","serverIpv4AddrIn":"203.0.113.7","sshUser":"root",
            "deviceIpv4Address":"10.8.2.2/32","privateKey":"A","Jc":4,"deviceMTU":1420,"persistentKeepalive":"25",
            "plane_wireguard":{"privateKey":"W"}})",
                      true);
        const QString office = addServer(R"({"serverName":"Office","serverIpv4AddrIn":"198.51.100.20",
            "protocol":"xray","xrayUuid":"u","xrayPublicKey":"p"})");
        const QString spare = addServer(R"({"serverIpv4AddrIn":"192.0.2.44","xrayProtocol":"hysteria"})");
        const QString far = addServer(R"({"serverName":"Far away","serverIpv4AddrIn":"192.0.2.80"})");
        probed = {{home, 34}, {office, 212}, {spare, -1}, {far, 420}};

        window->showPage(OrvoUi::PageId::AddConnection, false);
        shoot(QStringLiteral("profiles-page-01-add-connection-%1.png").arg(theme));
        window->profilesSection->addPage->keyEdit()->setText(kLink);
        shoot(QStringLiteral("profiles-page-01-add-connection-typed-%1.png").arg(theme));
        window->showPage(OrvoUi::PageId::Servers, false);
        // The picture waits for all four results. A server that does not answer counts too, since
        // its -1 is also stored.
        QTRY_VERIFY(window->monitoringSection->serverLatencies.size() == 4);
        shoot(QStringLiteral("profiles-page-04-servers-%1.png").arg(theme));
        window->showPage(OrvoUi::PageId::Plans, false);
        shoot(QStringLiteral("profiles-page-12-plans-%1.png").arg(theme));
        window->showPage(OrvoUi::PageId::Protocols, false);
        shoot(QStringLiteral("profiles-page-16-protocols-%1.png").arg(theme));
        window->profilesSection->protoSettingsId = QStringLiteral("awg");
        window->showPage(OrvoUi::PageId::ProtocolSettings, false);
        shoot(QStringLiteral("profiles-page-19-protocol-settings-%1.png").arg(theme));
        window->showPage(OrvoUi::PageId::ProtoClient, false);
        shoot(QStringLiteral("profiles-page-29-protocol-client-%1.png").arg(theme));
        window->showPage(OrvoUi::PageId::Hysteria, false);
        auto* hysteria = window->findChild<HysteriaPage*>();
        hysteria->fields()[0]->setText(QStringLiteral("hy.example.org"));
        hysteria->fields()[2]->setText(QStringLiteral("secret"));
        shoot(QStringLiteral("profiles-page-31-hysteria-%1.png").arg(theme));
        window->showPage(OrvoUi::PageId::AddConnection, false);
        window->profilesSection->addPage->keyEdit()->setText(QStringLiteral("justaword"));
        // The text cannot be imported, so this call opens the error sheet that is photographed
        // next. Each sheet is closed before the following picture, or it would cover the page
        // there.
        window->profilesSection->onImportClicked();
        shoot(QStringLiteral("profiles-sheet-import-error-%1.png").arg(theme));
        window->sheets->closeSheet();
        window->profilesSection->openProtoSheet();
        shoot(QStringLiteral("profiles-sheet-protocols-%1.png").arg(theme));
        window->sheets->closeProtoSheet();
        QWidget* card = window->pages->widget(OrvoUi::pageIndex(OrvoUi::PageId::ServerCard));
        window->showPage(OrvoUi::PageId::ServerCard, false);
        window->profilesSection->openServerRenameSheet(card);
        shoot(QStringLiteral("profiles-sheet-rename-%1.png").arg(theme));
        window->profilesSection->closeServerRenameSheet();
    }
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestProfilesWindow)
#include "test-profiles-window.moc"
