// The sharing pages in the real window, offscreen, without a server: the
// share page's source and pickers, copy shares with their records, the users
// list and the client sheets, full access (the warning before anything is
// made, no file readable by others), the result page's buttons, the server
// card's rows, and screenshots of pages 15, 17, 21 and 22 in both themes.
#include "gui/base/theme-palette.h"
#include "gui/profiles/profiles-section.h"
#include "gui/provisioning/pages/server-card-page.h"
#include "gui/provisioning/pages/share-conn-page.h"
#include "gui/provisioning/pages/share-full-access-page.h"
#include "gui/provisioning/pages/share-page.h"
#include "gui/provisioning/provisioning-section.h"
#include "gui/provisioning/share-client-store.h"
#include "gui/provisioning/share-session.h"
#include "gui/shell/interface-startup.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/page-fade.h"
#include "gui/widgets/seg-cell.h"
#include "tests/gui/provisioning/qr-decode.h"
#include "tests/gui/provisioning/share-window-helpers.h"
#include "tests/gui/support/test-data.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace ShareTest;

using TestData::json;

namespace {

// Drives a real MainWindow through its sharing pages and checks what a user would see along with
// what ends up in the record store, on the clipboard and on disk. A test first stores a server, if
// it needs one, and then calls makeWindow(), so the pages are built from that server. It then
// presses buttons and rows, calls settle() so that pages and sheets come to rest, and compares
// texts, page numbers and files. The temporary folder is shared by the whole run, while settings,
// share records and the window are set up afresh around each test.
const QString kShots = QStringLiteral(ORVO_SCREENSHOT_DIR);

// The owner's server: OWG flat with a WireGuard snapshot, XRay and OpenVPN,
// its SSH user but no stored password, so every share is a copy.
const char* const kOwnServer = R"({"serverName":"Lab","serverIpv4AddrIn":"198.51.100.7","sshUser":"root",
    "sshPort":22,"privateKey":"cGsxcGsxcGsxcGsxcGsxcGsxcGsxcGsxcGsxcGsxcGs=","Jc":4,"Jmin":10,"Jmax":50,"S1":20,
    "S2":30,"H1":1,"H2":2,"H3":3,"H4":4,"serverPublicKey":"c3BrMXNwazFzcGsxc3BrMXNwazFzcGsxc3BrMXNwazE=",
    "serverPort":51820,"deviceIpv4Address":"10.8.2.2/32","awgInstalled":true,
    "plane_wireguard":{"serverIpv4AddrIn":"198.51.100.7","privateKey":"d2cxd2cxd2cxd2cxd2cxd2cxd2cxd2cxd2cxd2cxd2c=",
    "serverPublicKey":"c3BrMXNwazFzcGsxc3BrMXNwazFzcGsxc3BrMXNwazE=","serverPort":51821,
    "deviceIpv4Address":"10.8.1.2/32","wgInstalled":true},
    "xrayUuid":"11111111-2222-3333-4444-555555555555","xrayPublicKey":"PUBKEY","xraySni":"www.example.com",
    "xrayShortId":"ab12","xrayServerPort":8443,
    "ovpnInstalled":true,"ovpnTransport":"udp","ovpnServerPort":1194,"ovpnCaCert":"CA","ovpnClientCert":"CERT",
    "ovpnClientKey":"KEY","ovpnTaKey":"TA"})";

// Walks the folder and its subfolders, hidden files included, and returns paths without reading
// contents. Two calls can therefore be compared to show that no file appeared or went away between
// them; a folder that does not exist gives an empty list.
QStringList filesUnder(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, apart from the set-up, clean-up
// and "_data" ones, which it calls by name. The helpers further down are outside the slots
// section, so they are not taken for tests.
class TestShareWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagesAreTheSharingPages();
    void shareSourceFollowsTheServer_data();
    void shareSourceFollowsTheServer();
    void nativeFormatFollowsTheProtocol();
    void nothingToShareWithoutAServer();
    void usersListAndItsSearch();
    void clientSheets();
    void renameRefusesATakenName();
    void fullAccessWarnsFirst();
    void resultPageButtons();
    void serverCardRows();
    void screenshots();

private:
    void makeWindow();
    // The index in the page stack, to be compared with pageIndex() of a PageId.
    int current() const { return window->pages->currentIndex(); }
    void settle();
    void shoot(const QString& name);
    void pickInSheet(const QString& option);
    void shareCopy(const QString& name);

    // Declared before the window, so it is destroyed after it and the folder outlives anything the
    // window may still write.
    QTemporaryDir root;
    std::unique_ptr<MainWindow> window;
};

// Runs once before all tests. If a check fails here Qt Test skips the tests, so none of them runs
// without its folders.
void TestShareWindow::initTestCase()
{
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
    QVERIFY(QDir().mkpath(kShots));
}

// Runs before each test and again before each data row. Share records live in settings and in
// sealed files, so both are cleared; a leftover "Anna" would otherwise show up in the users lists
// that later tests compare exactly.
void TestShareWindow::init()
{
    WindowFixture::reset();
    QDir(ShareClientStore::shareDir()).removeRecursively();
    QSettings().setValue(QStringLiteral("simpleMode"), false);
}

// Qt Test calls this after a failed test as well, so a window is not carried into the next one.
// The theme goes back to dark after the window is gone, because screenshots() ends on the light
// one.
void TestShareWindow::cleanup()
{
    window.reset();
    WindowFixture::restoreDarkTheme();
}

// Call it after storeServer(). A failed check in this helper leaves the helper alone, not the test
// that called it.
void TestShareWindow::makeWindow()
{
    window = std::make_unique<MainWindow>();
    WindowFixture::buildPages(window.get());
    // Cuts every connection from the ipc object to the window, so nothing it signals can change
    // the window in the middle of a test.
    QObject::disconnect(&window->ipc, nullptr, window.get(), nullptr);
    QVERIFY(WindowFixture::show(window.get()));
}

// Brings the window to rest: waiting events run, the page change is completed and animations jump
// to their end. Events are processed a second time because those steps can post new ones. Without
// this, a row or sheet could be looked up before it is there, or after it has begun to close.
void TestShareWindow::settle()
{
    QCoreApplication::processEvents();
    window->settleNavigation();
    finishAnimations(window.get());
    QCoreApplication::processEvents();
}

// Settles first, since a grab in mid-animation would give a different picture from run to run. The
// folder was made in initTestCase().
void TestShareWindow::shoot(const QString& name)
{
    settle();
    QVERIFY(window->grab().toImage().save(QDir(kShots).filePath(name)));
}

// Chooses an option in the open sheet by its visible text. It settles before the search so the
// sheet is complete, and after the click so the choice has taken effect.
void TestShareWindow::pickInSheet(const QString& option)
{
    settle();
    QFrame* row = rowWith(window.get(), sheet(window.get()), option);
    // Leaves the helper before click() would be handed a null row, and names the option that was
    // not found.
    QVERIFY2(row, qPrintable(option));
    click(row);
    settle();
}

// Through the page: the name typed, Share pressed; no password is stored, so a copy.
void TestShareWindow::shareCopy(const QString& name)
{
    window->showPage(OrvoUi::PageId::Share, true);
    window->provisioningSection->sharePage->nameEdit()->setText(name);
    window->provisioningSection->sharePage->shareButton()->click();
    // No waiting is needed: a copy asks nothing of a server, so the result page is already there
    // when click() returns. A separate user takes a trip over SSH instead.
    QCOMPARE(current(), OrvoUi::pageIndex(OrvoUi::PageId::ShareConnection));
}

void TestShareWindow::pagesAreTheSharingPages()
{
    // The plain numbers are deliberate here, unlike pageIndex() in the other tests: they pin the
    // position of each page in the stack. Comparing pointers proves that the section's own page
    // sits there and not some other widget.
    storeServer(json(kOwnServer));
    makeWindow();
    QCOMPARE(window->pages->widget(15), window->provisioningSection->serverCardPage.data());
    QCOMPARE(window->pages->widget(17), window->provisioningSection->sharePage.data());
    QCOMPARE(window->pages->widget(21), window->provisioningSection->shareConnPage.data());
    QCOMPARE(window->pages->widget(22), window->provisioningSection->shareFullAccessPage.data());
    // The window's filter keeps the card's fade over its tab stack.
    window->showPage(OrvoUi::PageId::ServerCard, true);
    // The size changes while the card is already shown, so the fade has to follow. A fade placed
    // just once, when the page opened, would stay 40 pixels too narrow.
    window->resize(window->width() + 40, window->height() + 60);
    settle();
    // rect() starts at 0,0, so the fade is expected in the stack's own coordinates.
    QCOMPARE(window->provisioningSection->serverCardPage->fade()->geometry(),
             window->provisioningSection->serverCardPage->stack()->rect());
    QCOMPARE(window->provisioningSection->serverCardPage->fade()->width(), window->width());
}

// Columns: the stored server, the protocol titles in the order they are offered, the format shown
// at first, and whether the format row can be used.
void TestShareWindow::shareSourceFollowsTheServer_data()
{
    QTest::addColumn<QJsonObject>("server");
    QTest::addColumn<QStringList>("protocols");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("formatEnabled");
    const QString app = QStringLiteral("For the ORVO app");
    QTest::newRow("only OpenVPN")
        << json(
               R"({"serverIpv4AddrIn":"198.51.100.7","protocol":"openvpn","ovpnInstalled":true,"ovpnCaCert":"c"})")
        << QStringList{"OpenVPN"} << app << true;
    // With a single format there is nothing to choose, so the row is expected to be disabled.
    QTest::newRow("only IPsec: one format")
        << json(
               R"({"serverIpv4AddrIn":"198.51.100.7","protocol":"ipsec","ipsecInstalled":true,"ipsecUser":"u"})")
        << QStringList{"IPsec"} << app << false;
    // No protocol is marked as installed, yet the list is not left empty: it falls back to OWG.
    QTest::newRow("nothing usable: the file's protocol")
        << json(R"({"serverIpv4AddrIn":"198.51.100.7"})") << QStringList{"OWG"} << app << true;
    // Four titles, as the stored server carries nothing for IPsec.
    QTest::newRow("every plane") << json(kOwnServer) << QStringList{"OWG", "WireGuard", "XRay", "OpenVPN"}
                                 << app << true;
}

void TestShareWindow::shareSourceFollowsTheServer()
{
    QFETCH(QJsonObject, server);
    QFETCH(QStringList, protocols);
    QFETCH(QString, format);
    QFETCH(bool, formatEnabled);
    storeServer(server);
    makeWindow();
    window->showPage(OrvoUi::PageId::Share, true);
    QCOMPARE(window->provisioningSection->shareProtoTitles, protocols);
    // The first title is the one chosen at the start. fullText() gives the whole text even when
    // the label shows it shortened.
    QCOMPARE(window->provisioningSection->sharePage->protocolValue()->fullText(), protocols.first());
    QCOMPARE(window->provisioningSection->sharePage->serverValue()->fullText(),
             window->profilesSection->serverDisplayName());
    QCOMPARE(window->provisioningSection->sharePage->formatValue()->fullText(), format);
    QCOMPARE(window->provisioningSection->sharePage->formatRow()->isEnabled(), formatEnabled);
    const QString valueStyle = window->provisioningSection->sharePage->formatValue()->styleSheet();
    // The disabled look is a colour in the style sheet, so it is checked apart from isEnabled();
    // the two must change together.
    QCOMPARE(valueStyle.contains(QLatin1String(activePalette->textDisabled)), !formatEnabled);
    // A disabled row opens nothing.
    window->provisioningSection->openShareFormatPicker();
    QCOMPARE(sheet(window.get()) != nullptr, formatEnabled);
}

// WireGuard, its native format, then OpenVPN: the row stays native, now
// OpenVPN's, and the share is the OpenVPN text.
void TestShareWindow::nativeFormatFollowsTheProtocol()
{
    // This server holds a WireGuard part and OpenVPN certificates, so both protocols have a native
    // format to offer.
    storeServer(json(kOwnServer));
    makeWindow();
    window->showPage(OrvoUi::PageId::Share, true);
    window->provisioningSection->openShareProtocolPicker();
    pickInSheet("WireGuard");
    QCOMPARE(window->provisioningSection->shareProto, QString("wireguard"));
    window->provisioningSection->openShareFormatPicker();
    // The sheet's title comes first in the list, followed by the options in order.
    QCOMPARE(sheetTexts(window.get()),
             (QStringList{"Connection format", "For the ORVO app", "WireGuard native format"}));
    pickInSheet("WireGuard native format");
    QCOMPARE(window->provisioningSection->shareFormat, int(WireGuardShareFormat));
    window->provisioningSection->openShareProtocolPicker();
    pickInSheet("OpenVPN");
    // The stored value has to move on with the protocol. Were it to stay at the WireGuard format,
    // the page would ask for a format that OpenVPN does not have.
    QCOMPARE(window->provisioningSection->shareFormat, int(OpenVpnShareFormat));
    QCOMPARE(window->provisioningSection->sharePage->formatValue()->fullText(),
             QString("OpenVPN native format"));

    shareCopy("Ivan");
    const ShareContent& content = window->provisioningSection->shareSession()->content();
    QCOMPARE(content.fileExt, QString(".ovpn"));
    QVERIFY(content.configText.contains("<ca>"));
    // The stored server has an SSH user and port; neither may end up in the text that is handed
    // over.
    QVERIFY(!content.configText.contains("ssh"));
    const ShareClient record = window->provisioningSection->shareClientStore()->record("Ivan");
    QCOMPARE(record.kind, QString("copy"));
    // The record names the protocol that was shared, not the server's main one.
    QCOMPARE(record.plane, QString("openvpn"));
    // The copy says what it is, above the buttons.
    QVERIFY(window->provisioningSection->shareConnPage->noteLabel()->text().startsWith(
        "This is a copy of your own access"));
    QVERIFY(window->provisioningSection->shareConnPage->noteBlock()->isVisibleTo(
        window->provisioningSection->shareConnPage));
    // Back returns to the share page that showed it.
    window->goBack();
    QCOMPARE(current(), OrvoUi::pageIndex(OrvoUi::PageId::Share));
}

void TestShareWindow::nothingToShareWithoutAServer()
{
    // No server is stored before the window is built. No name is typed before the first press
    // either, and the answer is about the server, not the name.
    makeWindow();
    window->showPage(OrvoUi::PageId::Share, true);
    window->provisioningSection->sharePage->shareButton()->click();
    QVERIFY(toastLabelTexts(window.get()).contains("Connect a server first — nothing to share yet."));
    QCOMPARE(current(), OrvoUi::pageIndex(OrvoUi::PageId::Share));
    // An empty name is refused on the page itself.
    window->provisioningSection->sharePage->nameEdit()->clear();
    QVERIFY(window->provisioningSection->sharePage->nameError()->isVisibleTo(
        window->provisioningSection->sharePage));
    // The error has to go as soon as there is a name, without another press of Share.
    window->provisioningSection->sharePage->nameEdit()->setText("x");
    QVERIFY(!window->provisioningSection->sharePage->nameError()->isVisibleTo(
        window->provisioningSection->sharePage));
    window->provisioningSection->sharePage->nameEdit()->clear();
    window->provisioningSection->sharePage->shareButton()->click();
    QVERIFY(window->provisioningSection->sharePage->nameError()->isVisibleTo(
        window->provisioningSection->sharePage));
    // Neither of the refused presses may leave a record behind.
    QVERIFY(window->provisioningSection->shareClientStore()->shareClients().isEmpty());
}

// Goes from the list to a search with a hit, a search without one, the closed search and the form
// again. The order matters, as each step checks that the one before it was undone.
void TestShareWindow::usersListAndItsSearch()
{
    storeServer(json(kOwnServer));
    makeWindow();
    shareCopy("Anna");
    shareCopy("Boris");
    window->showPage(OrvoUi::PageId::Share, true);
    window->provisioningSection->sharePage->usersCell()->click();
    settle();
    SharePage* page = window->provisioningSection->sharePage;
    // isVisibleTo(page) asks whether the widget would show if the page did, so the answer does not
    // depend on whether the page itself is on screen.
    QVERIFY(!page->shareButton()->isVisibleTo(page));
    QVERIFY(rowWith(window.get(), page, "Anna") && rowWith(window.get(), page, "Boris"));
    page->searchButton()->click();
    QVERIFY(page->searchRow()->isVisibleTo(page) && !page->usersHeader()->isVisibleTo(page));
    // Capitals typed against "Anna" show that the search ignores case, and Boris has to drop out.
    QTest::keyClicks(page->searchEdit(), "ANN");
    settle();
    QVERIFY(rowWith(window.get(), page, "Anna"));
    QVERIFY(!rowWith(window.get(), page, "Boris"));
    page->searchEdit()->setText("zzz");
    settle();
    // Found by object name, because the label is there for an empty result and the page has no
    // accessor for it in use here.
    auto* empty = page->findChild<QLabel*>("usersEmpty");
    QVERIFY(empty);
    QCOMPARE(empty->text(), QString("Nothing found for \"zzz\""));
    // Close clears the search and lists everybody again.
    page->searchCloseButton()->click();
    settle();
    QVERIFY(!page->searchRow()->isVisibleTo(page) && page->usersHeader()->isVisibleTo(page));
    QVERIFY(rowWith(window.get(), page, "Boris"));
    // Back in the form the list is hidden, the picker rows stay.
    page->connectionCell()->click();
    settle();
    QVERIFY(page->shareButton()->isVisibleTo(page) && !rowWith(window.get(), page, "Boris"));
    QVERIFY(page->protocolValue()->isVisibleTo(page));
}

// Olga is a separate user and Anna a copy, and the two get different sheets: "Revoke" for the
// first, "Remove" for the second. With no server to answer, Olga's revoke is taken as far as its
// question and cancelled.
void TestShareWindow::clientSheets()
{
    storeServer(json(kOwnServer));
    makeWindow();
    ShareClientStore* store = window->provisioningSection->shareClientStore();
    // Written straight to the store, since no page here offers "tor". The unknown protocol must
    // appear under its raw id rather than as a blank.
    store->registerShareClient(
        "Olga", "{}",
        {{"kind", "user"}, {"plane", "tor"}, {"id", "olga"}, {"server", "Lab"}, {"serverPath", ""}});
    // Registering has set a creation date; it is removed to show that the sheet leaves out the
    // date line instead of printing an empty one.
    QSettings().remove(QStringLiteral("shareClient/%1/created").arg(ShareClientStore::encodedName("Olga")));
    shareCopy("Anna");
    window->showPage(OrvoUi::PageId::Share, true);
    window->provisioningSection->setUsersView(SharePage::UsersView);
    settle();

    // A user of a plane the catalogue does not know: the id itself, no date line.
    click(rowWith(window.get(), window->provisioningSection->sharePage, "Olga"));
    settle();
    QStringList texts = sheetTexts(window.get());
    QCOMPARE(texts.value(0), QString("Olga"));
    QVERIFY(texts.contains("Separate user on the server (tor)"));
    QVERIFY(!texts.join('\n').contains("Creation date"));
    QVERIFY(sheetButton(window.get(), "Revoke"));

    // A copy: its date, "Remove", and the question removes the record only.
    click(rowWith(window.get(), window->provisioningSection->sharePage, "Anna"));
    // Olga's sheet was still open, so Anna's has to take its place.
    settle();
    texts = sheetTexts(window.get());
    QVERIFY(texts.contains("A copy of your own access — the server cannot revoke it"));
    // The pattern checks the form of the date, such as 2030-01-31 09:05, as the moment itself
    // changes with each run.
    QVERIFY(
        texts.join('\n').contains(QRegularExpression("Creation date: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d")));
    sheetButton(window.get(), "Remove")->click();
    settle();
    QCOMPARE(sheetTexts(window.get()).value(0), QString("Remove \"Anna\" from the list?"));
    // The first "Remove" was on the info sheet and only opened the question; this one, on the
    // question, does the removing.
    sheetButton(window.get(), "Remove")->click();
    settle();
    // The record, its row and its sealed file must all go. A file left behind would keep the
    // shared config on disk with nothing in the list to reach it.
    QCOMPARE(store->shareClients(), QStringList{"Olga"});
    QVERIFY(!rowWith(window.get(), window->provisioningSection->sharePage, "Anna"));
    QVERIFY(!QFile::exists(ShareClientStore::shareClientFile("Anna")));

    // A separate user's question; Cancel keeps it.
    click(rowWith(window.get(), window->provisioningSection->sharePage, "Olga"));
    settle();
    sheetButton(window.get(), "Revoke")->click();
    settle();
    QCOMPARE(sheetTexts(window.get()).value(0), QString("Revoke the config for a user - Olga?"));
    sheetButton(window.get(), "Cancel")->click();
    settle();
    QCOMPARE(store->shareClients(), QStringList{"Olga"});
}

// Walks one sheet through three answers: a blank name, a name in use and a free one. The sheet
// stays open for the first two and closes on the third.
void TestShareWindow::renameRefusesATakenName()
{
    storeServer(json(kOwnServer));
    makeWindow();
    shareCopy("Anna");
    // Stored by another build of the list (the page's field holds 20 characters).
    window->provisioningSection->shareClientStore()->registerShareClient(
        "Boris Borisovich Long name", "{}", {{"kind", "copy"}, {"plane", "awg"}});
    // Anna's sealed bytes are kept from before the attempts, to prove at the end that the refused
    // rename did not write over her file. The lambda is called at once so that the file is closed
    // again before the sheet opens.
    const QByteArray sealed = [] {
        QFile file(ShareClientStore::shareClientFile("Anna"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    window->provisioningSection->openClientRenameSheet("Boris Borisovich Long name");
    settle();
    auto* edit = sheet(window.get())->findChild<QLineEdit*>();
    // The field holds 20 characters: a longer stored name shows cut.
    QCOMPARE(edit->text(), QString("Boris Borisovich Lon"));
    auto* error = sheet(window.get())->findChild<QLabel*>("clientRenameError");
    QAbstractButton* save = sheetButton(window.get(), "Save");
    // Blanks alone do nothing: the sheet stays open and no error is shown, as the message is about
    // names in use.
    edit->setText("   ");
    save->click();
    QVERIFY(sheet(window.get()) && !error->isVisibleTo(sheet(window.get())));
    edit->setText("Anna");
    save->click();
    settle();
    QVERIFY(sheet(window.get()));
    QCOMPARE(error->text(), QString("A client named \"Anna\" already exists. Choose another name."));
    QVERIFY(error->isVisibleTo(sheet(window.get())));
    // Both names are unchanged, so the refusal came before anything was renamed.
    QCOMPARE(window->provisioningSection->shareClientStore()->shareClients(),
             (QStringList{"Anna", "Boris Borisovich Long name"}));
    // Another name: renamed, the sheet closes, the records stay apart.
    edit->setText("  Boris ");
    // The blanks around the name are dropped, so the record is called "Boris". The old long name
    // must be gone, not kept beside the new one.
    save->click();
    settle();
    QVERIFY(!sheet(window.get()));
    QCOMPARE(window->provisioningSection->shareClientStore()->shareClients(), (QStringList{"Anna", "Boris"}));
    QFile file(ShareClientStore::shareClientFile("Anna"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Byte for byte the same as before both renames.
    QCOMPARE(file.readAll(), sealed);
}

// The page says what full access hands over before anything is made; what it
// makes stays in memory until saved, and the saved file is the owner's alone.
void TestShareWindow::fullAccessWarnsFirst()
{
    QJsonObject server = json(kOwnServer);
    // A password that is easy to find again, so the test can tell where it ends up.
    server.insert("sshPassword", "s3cret-pw");
    storeServer(server);
    makeWindow();
    // The user's folders (settings, data, cache, runtime) and the documents.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A function rather than a list, as it is asked again after each step and compared with the
    // state before the page was opened.
    const auto userFiles = [&] { return filesUnder(root.path()) + filesUnder(documents); };
    const QStringList before = userFiles();
    window->showPage(OrvoUi::PageId::Share, true);
    window->provisioningSection->sharePage->moreButton()->click();
    settle();
    QVERIFY(sheetTexts(window.get()).contains("Share full access to the server and VPN"));
    pickInSheet("Share");
    QCOMPARE(current(), OrvoUi::pageIndex(OrvoUi::PageId::ShareFullAccess));
    ShareFullAccessPage* page = window->provisioningSection->shareFullAccessPage;
    QVERIFY(page->secretWarningLabel()->isVisibleTo(page));
    QVERIFY(page->secretWarningLabel()->text().contains("contain this server's password"));
    QVERIFY(page->secretWarningLabel()->text().contains("cannot be revoked"));
    QCOMPARE(page->serverValue()->fullText(), QString("Lab"));
    // Opening the page builds no content; that waits until Share is pressed.
    QVERIFY(window->provisioningSection->shareSession()->content().isEmpty());
    QCOMPARE(userFiles(), before);

    // The server picker offers the current server alone and changes nothing.
    window->provisioningSection->openShareServerPicker();
    // The sheet's title and a single option. Picking it must keep the user on this page.
    QCOMPARE(sheetTexts(window.get()), (QStringList{"Server", "Lab"}));
    pickInSheet("Lab");
    QCOMPARE(current(), OrvoUi::pageIndex(OrvoUi::PageId::ShareFullAccess));

    page->shareButton()->click();
    QCOMPARE(current(), OrvoUi::pageIndex(OrvoUi::PageId::ShareConnection));
    // A copy, not a reference into the session, so the later comparison with the saved file does
    // not depend on what the session holds by then.
    const ShareContent content = window->provisioningSection->shareSession()->content();
    QVERIFY(content.fullAccess);
    QCOMPARE(content.header, QString("Accessing Lab"));
    QCOMPARE(window->provisioningSection->shareConnPage->noteLabel()->text(),
             ShareFullAccessPage::secretWarningText());
    // One QR code; it reads back to the link, which holds the password.
    QVERIFY(window->provisioningSection->shareConnPage->qrFrame()->isVisibleTo(
        window->provisioningSection->shareConnPage));
    const QStringList read =
        OrvoTest::decodeQr(window->provisioningSection->shareConnPage->qrLabel()->pixmap().toImage());
    // The picture on screen is decoded, so this checks the drawn code and not just the data meant
    // for it. One part is expected for one code.
    QCOMPARE(read, content.qrParts);
    QCOMPARE(linkOfQrPart(read.value(0)), content.configText);
    QVERIFY(content.fileText.contains("s3cret-pw"));
    // Nothing of it was written while it was made and shown.
    QCOMPARE(userFiles(), before);
    QVERIFY(window->provisioningSection->shareClientStore()->shareClients().isEmpty());

    // Lies inside the folder that userFiles() walks, so it is written after the last comparison
    // with the earlier list.
    const QString saved = root.filePath("full access.json");
    QStringList asked;
    // Stands in for the file dialog, which would wait for a person. It holds local variables by
    // reference, so it must not be called once this test has returned; cleanup() destroys the
    // window straight after.
    window->provisioningSection->pickSaveFile = [&](const QString& caption, const QString& proposed,
                                                    const QString& filter) {
        asked << caption << proposed << filter;
        return saved;
    };
    window->provisioningSection->shareConnPage->shareButton()->click();
    // Exactly three entries also prove that the file name was asked for once.
    QCOMPARE(asked, (QStringList{"Save ORVO config",
                                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                     "/orvo_config.json",
                                 "Config files (*.json)"}));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), content.fileText);
    // Clears the owner's read and write bits and expects nothing to be left. Qt reports the
    // current user's rights as separate User bits, so those are cleared too: mode 0600 leaves
    // nothing, while 0644 would leave the read bits for group and others.
    QCOMPARE(file.permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                    QFileDevice::WriteUser),
             QFileDevice::Permissions());
    // A second full access leaves the users list as it was.
    window->showPage(OrvoUi::PageId::ShareFullAccess, true);
    page->shareButton()->click();
    QVERIFY(window->provisioningSection->shareClientStore()->shareClients().isEmpty());
}

// Tests the buttons on one XRay result, where the QR code, the copied text and the second copy
// button do not all carry the same string.
void TestShareWindow::resultPageButtons()
{
    storeServer(json(kOwnServer));
    makeWindow();
    window->showPage(OrvoUi::PageId::Share, true);
    // Set directly instead of through the two pickers. shareCopy() opens the share page again,
    // which has to keep both values.
    window->provisioningSection->shareProto = "xray";
    window->provisioningSection->shareFormat = XrayShareFormat;
    shareCopy("Xenia");
    ShareConnPage* page = window->provisioningSection->shareConnPage;
    const ShareContent& content = window->provisioningSection->shareSession()->content();
    // XRay native: the code is the vless link, Copy takes the JSON, the second pill the link.
    QVERIFY(page->copyStringBlock()->isVisibleTo(page));
    QVERIFY(page->qrFrame()->isVisibleTo(page));
    QVERIFY(!page->tooLargeCard()->isVisibleTo(page));
    // The code holds the vless link itself, with no wrapping into parts, so that other apps can
    // read it.
    QCOMPARE(OrvoTest::decodeQr(page->qrLabel()->pixmap().toImage()), QStringList{content.nativeString});
    QVERIFY(content.nativeString.startsWith("vless://"));
    page->copyButton()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), content.configText);
    QVERIFY(toastLabelTexts(window.get()).contains("Copied"));
    // Must replace what the first button put on the clipboard, so the order of the two presses
    // proves both.
    page->copyStringButton()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), content.nativeString);
    page->settingsButton()->click();
    settle();
    QVERIFY(sheetTexts(window.get()).contains("File with connection settings to Lab"));
    QCOMPARE(sheet(window.get())->findChild<QPlainTextEdit*>()->toPlainText(), content.configText);
    // The sheet is closed before the page behind it is used again.
    window->sheets->closeSheet();
    // A cancelled save writes nothing.
    window->provisioningSection->pickSaveFile = [](const QString&, const QString&, const QString&) {
        // An empty name is what a Qt file dialog returns when it is cancelled.
        return QString();
    };
    page->shareButton()->click();
    QVERIFY(filesUnder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).isEmpty());
    // A save that cannot be written says so.
    window->provisioningSection->pickSaveFile = [this](const QString&, const QString&, const QString&) {
        // The folder in this path does not exist, so opening the file for writing fails.
        return root.filePath("no such folder/x.json");
    };
    page->shareButton()->click();
    // The toasts are joined and searched for part of the text, so whatever follows it in the
    // message does not matter.
    QVERIFY(toastLabelTexts(window.get()).join('\n').contains("Could not save the file"));
}

void TestShareWindow::serverCardRows()
{
    storeServer(json(kOwnServer));
    makeWindow();
    window->showPage(OrvoUi::PageId::ServerCard, true);
    ServerCardPage* page = window->provisioningSection->serverCardPage;
    QCOMPARE(page->titleLabel()->fullText(), QString("Lab"));
    // The address and user, then the latency the probes last measured.
    QVERIFY2(page->subtitleLabel()->text().startsWith(QString("198.51.100.7 · root  \u2022 ")),
             qPrintable(page->subtitleLabel()->text()));
    // Every catalogue protocol, installed ones with a chevron, the rest to download.
    QStringList titles;
    for (int i = 0; i < page->protocolsList()->count(); ++i) {
        // A layout item can be a spacer without a widget, and those are skipped. The first label
        // in a row is its title.
        if (QWidget* row = page->protocolsList()->itemAt(i)->widget())
            titles << row->findChildren<QLabel*>().value(0)->text();
    }
    QCOMPARE(titles, (QStringList{"OWG", "WireGuard", "XRay", "IPsec", "OpenVPN"}));
    click(rowWith(window.get(), page, "XRay"));
    QCOMPARE(current(), OrvoUi::pageIndex(OrvoUi::PageId::ProtocolSettings));
    // An installed protocol opens its settings, and the profiles section must be told which one.
    QCOMPARE(window->profilesSection->protoSettingsId, QString("xray"));
    window->goBack();
    settle();
    // IPsec is not installed: the install request (no password stored: page 13 waits).
    click(rowWith(window.get(), page, "IPsec"));
    QCOMPARE(current(), OrvoUi::pageIndex(OrvoUi::PageId::ServerSetup));
    // The request is kept as pending with the protocol's id, so the set-up page knows what to
    // install once it has a password.
    QCOMPARE(window->provisioningSection->pending.role, QString("ipsec"));
    window->goBack();
    settle();

    page->tabButton(1)->click();
    settle();
    QCOMPARE(page->stack()->currentIndex(), 1);
    // The line under the tabs starts at 16 and moves by one tab width of 116, so the second tab
    // has it at 132.
    QCOMPARE(page->underline()->geometry(), QRect(16 + 116, 48, 116, 1));
    click(rowWith(window.get(), page, "DNS server"));
    QVERIFY(toastLabelTexts(window.get()).contains("Services are not available in this ORVO build."));
    page->tabButton(2)->click();
    settle();
    click(rowWith(window.get(), page, "Reboot server"));
    settle();
    // The row has to ask first; the sheet is closed without an answer, and no reboot is requested.
    QVERIFY(sheet(window.get()));
    window->sheets->closeSheet();
    settle();
    // Every refresh starts on the Protocols tab.
    window->provisioningSection->refreshServerCardPage();
    settle();
    // The Management tab, index 2, was open before the refresh, so both the stack and the line
    // must really move back.
    QCOMPARE(page->stack()->currentIndex(), 0);
    QCOMPARE(page->underline()->geometry(), QRect(16, 48, 116, 1));
}

// Saves nine pictures for each theme, eighteen in all, and compares none of them; a picture that
// cannot be saved is what fails the test.
void TestShareWindow::screenshots()
{
    for (const bool light : {false, true}) {
        // The theme flag, palette and style sheet are set before the window is made, so widgets
        // that take colours while being built get the right ones.
        lightTheme = light;
        activePalette = light ? &kLightPalette : &kDarkPalette;
        qApp->setStyleSheet(applicationStyleSheet(*activePalette));
        // init() runs once for this whole test, so its clearing is repeated here. Otherwise the
        // light pass would start with the records of the dark one.
        WindowFixture::reset();
        QDir(ShareClientStore::shareDir()).removeRecursively();
        QSettings().setValue(QStringLiteral("simpleMode"), false);
        QJsonObject server = json(kOwnServer);
        server.insert("sshPassword", "pw");
        storeServer(server);
        makeWindow();
        const QString theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        window->showPage(OrvoUi::PageId::ServerCard, true);
        shoot(QStringLiteral("sharing-page-15-server-card-%1.png").arg(theme));
        window->provisioningSection->serverCardPage->tabButton(2)->click();
        shoot(QStringLiteral("sharing-page-15-server-card-management-%1.png").arg(theme));

        window->showPage(OrvoUi::PageId::Share, true);
        shoot(QStringLiteral("sharing-page-17-share-%1.png").arg(theme));
        // Called on the session directly: with a password stored, pressing Share would try to make
        // a separate user over SSH, and there is no server. The two calls also fill the users
        // list, and the result page then shows the later one, Boris.
        window->provisioningSection->shareSession()->finishCopyShare(AppShareFormat, "awg", "Anna", false);
        window->provisioningSection->shareSession()->finishCopyShare(AppShareFormat, "xray", "Boris", false);
        shoot(QStringLiteral("sharing-page-21-share-result-%1.png").arg(theme));
        window->showPage(OrvoUi::PageId::Share, true);
        window->provisioningSection->setUsersView(SharePage::UsersView);
        shoot(QStringLiteral("sharing-page-17-share-users-%1.png").arg(theme));
        window->provisioningSection->openClientInfoSheet("Anna");
        shoot(QStringLiteral("sharing-page-17-client-sheet-%1.png").arg(theme));
        window->sheets->closeSheet();
        // Back to the form, as the users view was chosen for the pictures before and the drawer
        // belongs over the form.
        window->provisioningSection->setUsersView(SharePage::ConnectionView);
        window->provisioningSection->openShareFullAccessDrawer();
        shoot(QStringLiteral("sharing-page-17-full-access-drawer-%1.png").arg(theme));
        window->sheets->closeSheet();
        window->showPage(OrvoUi::PageId::ShareFullAccess, true);
        shoot(QStringLiteral("sharing-page-22-full-access-%1.png").arg(theme));
        // The true asks for full access, the same share that the button on page 22 makes.
        window->provisioningSection->runShare(AppShareFormat, true);
        shoot(QStringLiteral("sharing-page-21-full-access-result-%1.png").arg(theme));
        // The window must go before the next pass changes the palette and clears the settings it
        // was built from.
        window.reset();
    }
}

// Real widgets need a QApplication, which this macro creates, unlike the guiless one used for
// plain functions.
QTEST_MAIN(TestShareWindow)
#include "test-share-window.moc"
