// Subscriptions and backups in the real window, offscreen, against a provider
// on 127.0.0.1 (HTTPS with a CA trusted only inside this test; as root in a
// network namespace of its own): pages 30 and 10, the add page's link, the
// progress line, the refresh that keeps the current server without ending the
// tunnel, deletion, the warning before a backup, restore with its questions
// and refusals, and screenshots of the pages and the warning sheet.
#include "gui/app/mainwindow.h"
#include "gui/base/theme-palette.h"
#include "gui/profiles/backup-document.h"
#include "gui/profiles/pages/add-connection-page.h"
#include "gui/profiles/pages/backup-page.h"
#include "gui/profiles/pages/fetch-progress-strip.h"
#include "gui/profiles/pages/servers-page.h"
#include "gui/profiles/pages/subscriptions-page.h"
#include "gui/profiles/profiles-section.h"
#include "gui/profiles/server-list-model.h"
#include "gui/profiles/server-seal.h"
#include "gui/profiles/subscription-file.h"
#include "gui/profiles/subscription-manager.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/interface-startup.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/sheet-card.h"
#include "gui/widgets/toggle.h"
#include "platform/autostart-entry.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/gui/profiles/subscription-provider.h"
#include "tests/gui/support/test-data.h"
#include "tests/gui/support/window-probes.h"
#include "tests/support/test-environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <sys/stat.h>

using Outcome = SubscriptionManager::Outcome;

using TestData::json;
using TestData::readBytes;
using WindowProbes::buttonIn;
using WindowProbes::finishAnimations;
using WindowProbes::labelTexts;
using WindowProbes::toastTexts;

namespace {

// The servers page's rows by name.
QStringList rowNames(const ServersPage* page)
{
    // Reads the rows from the page's model rather than from painted widgets, so a test can ask for
    // them while another page is in front.
    QStringList names;
    for (const ServerListRow& row : page->model()->entries())
        names << row.name;
    return names;
}

const QString kShots = QStringLiteral(ORVO_SCREENSHOT_DIR);

// Opening for writing truncates, so a fixture of the same name is replaced whole. A failed open or
// a short write aborts the run, because a QVERIFY in a helper would only leave the helper and let
// the test go on with a broken fixture.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a fixture");
}

// Asks ServerStore for the config instead of parsing the bytes here, since a stored server file
// need not be plain JSON; the default one is checked below to begin with ORVO1.
QString serverName(const QString& path)
{
    return ServerStore::configFromFile(path).value("serverName").toString();
}

QString trojan(int host, const char* name)
{
    // The first arg() fills both %1 places, the second the remaining %2. Host 2 with "Beta" gives
    // the password pw2, an address whose last number is 2 and the name Beta, so servers with
    // different hosts differ in more than their name. The host must stay within 0 to 255 to form a
    // valid address.
    return QStringLiteral("trojan://pw%1@198.51.100.%1:443?sni=s.example#%2")
        .arg(host)
        .arg(QLatin1String(name));
}

QStringList serverList()
{
    // Goes to the stored settings, not to the window's catalog, so the comparisons prove what a
    // later start would read. A missing key gives an empty list.
    return QSettings().value(QStringLiteral("serverList")).toStringList();
}

// Closing sheets and rebuilt rows done with.
void settle(QWidget* window)
{
    // Ending an animation may queue further work, such as the handling of its end, so the event
    // loop is turned after it and not before.
    finishAnimations(window);
    QCoreApplication::processEvents();
}

QList<QToolButton*> rowButtons(QWidget* page, const QString& tip)
{
    QList<QToolButton*> out;
    // isVisibleTo(page) asks whether the button would show if the page did. Buttons in hidden rows
    // are left out, yet the search also works while the page itself is not the current one, as in
    // the refresh test.
    for (QToolButton* button : page->findChildren<QToolButton*>()) {
        if (button->toolTip() == tip && button->isVisibleTo(page)) out << button;
    }
    return out;
}

int fileMode(const QString& path)
{
    struct stat info = {};
    // The mask keeps the setuid, setgid and sticky bits along with the permissions, so a
    // comparison with 0600 also rejects those. A file that cannot be examined gives -1, which
    // equals no mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// Drives one real MainWindow per test against a provider shared by all of them. Qt Test calls init
// before and cleanup after each test function, and again for each data row, so a test starts with
// no subscriptions, an empty servers folder and a new window. Helpers that click through the pages
// rely on newWindow having replaced the file dialogs and handed over the provider's TLS settings.
class TestSubscriptionsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void subscriptionFromThePage();
    void linkOnTheAddPageShowsProgress();
    void refreshKeepsTheCurrentServerAndTheTunnel();
    void moveCurrentServerLeavesTheTunnel();
    void deleteAsksThenRemovesServers();
    void insecureUrlsAreNeverRequested_data();
    void insecureUrlsAreNeverRequested();
    void backupWarnsThenWritesOwnerOnly();
    void restoreReplacesServersAndSwitchesAutostart();
    void unusableBackupsChangeNothing_data();
    void unusableBackupsChangeNothing();
    void otherFileAsksBeforeItIsApplied();
    void failedRestoreSaysWhy();
    void hostileBackupsAreBoundedAndNamed();
    void startSweepsWhatAKilledRunLeft();
    void screenshots();

private:
    // Also called in the middle of a test, to play a second start of the program on the files and
    // settings left by the first.
    void newWindow();
    // Writes and lists a server without going through a page. Making it current goes through
    // setActiveServer, which asks for the tunnel's end when one is up, so tests add their servers
    // before they set the tunnel flag.
    QString addServer(const char* profile, bool current = false);
    // Looked up on each call because the page belongs to the window; a pointer kept across
    // newWindow would dangle.
    SubscriptionsPage* subscriptionsPage() const { return window->findChild<SubscriptionsPage*>(); }
    // Null while no sheet is open. Ask again after each click: one sheet can follow another, as
    // when Continue on the restore question leads to the one saying that the file is not a backup.
    QWidget* sheetCard() const { return window->sheets->sheetCard.data(); }
    // The spy must exist before the click or call that starts the fetch, and must be a new one for
    // each fetch, since exactly one recorded answer is accepted.
    Outcome waitForFetch(QSignalSpy& done);
    QStringList importAlpha(); // three servers from /sub/alpha, through the page
    // Uses one fixed file name, so a second call overwrites the first backup; restore the first
    // before writing the next.
    QString writeBackup(const QJsonObject& document);
    void shoot(const QString& name);

    // Declared before the window, so it is destroyed after it: the files outlive whatever the
    // window does with them while it closes.
    QTemporaryDir root;
    SubscriptionProvider provider;
    std::unique_ptr<MainWindow> window;
    QString pickedFile;      // what the fake open dialog answers
    // Both answers are read when the dialog is asked for, not when the window is built, so a test
    // may change them between two clicks. An empty answer plays a cancelled dialog.
    QString savedFile;       // what the fake save dialog answers
    QStringList saveDialogs; // the proposed paths it was asked with
};

void TestSubscriptionsWindow::initTestCase()
{
    QString why;
    // Comes before the provider starts, so that its server process listens inside the new
    // namespace. Without the rights for one the run goes on over the host's loopback and only says
    // so.
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) qInfo("on the host's loopback: %s", qPrintable(why));
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
    // Sends the fetches straight to the loopback provider; a proxy would not reach a server in
    // this process's own network namespace.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QVERIFY(QDir().mkpath(kShots));
    // The script is found relative to the test's source or build folder by QFINDTESTDATA. On
    // failure the provider's own reason goes into the test output through why.
    QVERIFY2(provider.start(root.filePath("provider"),
                            QFINDTESTDATA("../../data/profiles/subscription-server.py"), &why),
             qPrintable(why));
}

void TestSubscriptionsWindow::cleanupTestCase()
{
    provider.stop();
}

void TestSubscriptionsWindow::init()
{
    // Everything the window could read at its start is cleared before newWindow builds it at the
    // end. The log goes too, so that cleanup judges only this test's lines, and so do the
    // provider's events, since tests compare their exact number.
    WindowFixture::reset();
    QDir(ServerStore::serversDir()).removeRecursively();
    QFile::remove(subscriptionsPath());
    QFile::remove(appLogPath());
    QFile::remove(OrvoPlatform::AutostartEntry::filePath());
    provider.clearEvents();
    pickedFile.clear();
    savedFile.clear();
    saveDialogs.clear();
    newWindow();
}

void TestSubscriptionsWindow::newWindow()
{
    // The old window has to go first. Assigning the result of make_unique alone would build the
    // new one while the old one still lived, and both would work on the same settings and files.
    window.reset();
    // Set on each call, since init and the screenshots clear the settings beforehand, and set
    // before the constructor runs so that the window starts with them. Logging has to be on
    // because several tests read the log.
    QSettings().setValue(QStringLiteral("simpleMode"), false);
    QSettings().setValue(QStringLiteral("loggingEnabled"), true);
    window = std::make_unique<MainWindow>();
    // Builds the pages ahead of any navigation, which lets findChild reach them at once;
    // importAlpha, for one, uses the subscriptions page without showing it.
    WindowFixture::buildPages(window.get());
    // Stands in for the file dialogs, which would wait for a person in an offscreen run. The
    // lambdas capture this and return the members' values at the time of the call.
    window->profilesSection->pickOpenFile = [this](const QString&, const QString&) { return pickedFile; };
    window->askSaveFileName = [this](const QString&, const QString& proposed, const QString&) {
        saveDialogs << proposed;
        return savedFile;
    };
    // Puts the default server file into the temporary folder, where a test can check whether it
    // was written.
    window->catalog->setDefaultPath(root.filePath("orvo-config.json"));
    // Must be in place before the first fetch: the provider's certificate is signed by a CA known
    // only from these settings, and without them the TLS handshake fails.
    window->profilesSection->subscriptionManager()->setTlsConfiguration(provider.tls());
    // The tunnel flag is the test's: no lost service link clears it.
    disconnect(&window->ipc, nullptr, window.get(), nullptr);
    QVERIFY(WindowFixture::show(window.get()));
}

void TestSubscriptionsWindow::cleanup()
{
    // Destroys the window before the log is read, so that lines written while it closes are judged
    // as well.
    window.reset();
    // The screenshots test ends in the light theme, whose palette and style are global and would
    // carry over to whatever runs next.
    WindowFixture::restoreDarkTheme();
    // No log line of a subscription names its path or token.
    const QString log = readFile(appLogPath());
    // Checked after each test, whatever it was about. A line naming only the host and the counts,
    // like the one for three imported servers, passes; a full subscription URL fails on its path
    // even if the token were cut.
    QVERIFY2(!log.contains(SubscriptionProvider::kToken) && !log.contains("/sub/"), qPrintable(log));
}

QString TestSubscriptionsWindow::addServer(const char* profile, bool current)
{
    ServerStore& store = window->profilesSection->serverStore();
    // The order matters: the file is written first because its path is what gets listed, and only
    // a listed, existing server is then made current.
    const QString path = store.writeServerFile(json(profile));
    store.addToServerList(path);
    if (current) window->profilesSection->setActiveServer(path);
    return path;
}

Outcome TestSubscriptionsWindow::waitForFetch(QSignalSpy& done)
{
    // Waits only if the answer is not there yet; otherwise wait() would look for a second signal
    // and sit out the whole 45 seconds. None or more than one answer ends the run, since the
    // outcome could then belong to another fetch. The outcome is the signal's second argument.
    if (done.isEmpty()) done.wait(45000);
    if (done.size() != 1) qFatal("no single answer to a fetch");
    return done.first().at(1).value<Outcome>();
}

QStringList TestSubscriptionsWindow::importAlpha()
{
    // One link per line, in the order the tests count on: index 0 is Alpha, 1 Beta and 2 Gamma.
    // The last argument supplies the end date that the page shows after the server count.
    provider.serve("alpha",
                   (trojan(1, "Alpha") + "\n" + trojan(2, "Beta") + "\n" + trojan(3, "Gamma")).toUtf8(),
                   "upload=1; download=2; total=3; expire=1893456000");
    QSignalSpy done(window->profilesSection->subscriptionManager(), &SubscriptionManager::fetchFinished);
    SubscriptionsPage* page = subscriptionsPage();
    page->urlField()->setText(provider.url("alpha"));
    // The blanks around the name are meant to be trimmed; the deletion sheet later shows
    // "Provider" without them.
    page->nameField()->setText(QStringLiteral("  Provider  "));
    page->addButton()->click();
    if (waitForFetch(done) != Outcome::Imported) qFatal("the first import failed");
    // Taken from the stored record rather than from the server list, which may hold servers of its
    // own. The record is the first one because init removed the subscriptions file.
    return window->profilesSection->loadSubscriptions()
        .first()
        .toObject()
        .value("serverPaths")
        .toVariant()
        .toStringList();
}

QString TestSubscriptionsWindow::writeBackup(const QJsonObject& document)
{
    const QString path = root.filePath("picked.backup");
    writeBytes(path, QJsonDocument(document).toJson());
    return path;
}

void TestSubscriptionsWindow::subscriptionFromThePage()
{
    // A server from outside the subscription, current from the start, shows that an import adds to
    // the list and leaves the current server as it was.
    const QString own = addServer(R"({"serverName":"Own","serverIpv4AddrIn":"203.0.113.5"})", true);
    window->showPage(OrvoUi::PageId::Subscriptions, true);
    SubscriptionsPage* page = subscriptionsPage();
    QVERIFY(labelTexts(page).contains("No subscriptions yet. Add one above."));
    // Created before the import because the signal may come while the fetch is being finished, and
    // a spy records only what follows its creation.
    QSignalSpy listChanged(window->profilesSection, &ProfilesSection::serverListChanged);
    provider.serve("alpha",
                   (trojan(1, "Alpha") + "\n" + trojan(2, "Beta") + "\n" + trojan(3, "Gamma")).toUtf8(),
                   "expire=1893456000");
    QSignalSpy done(window->profilesSection->subscriptionManager(), &SubscriptionManager::fetchFinished);

    // A blank URL does nothing and leaves both fields.
    page->urlField()->setText("   ");
    page->nameField()->setText("Provider");
    page->addButton()->click();
    // Checked right after the click with no turn of the event loop, so a fetch begun by it could
    // not have ended unseen.
    QCOMPARE(window->profilesSection->subscriptionManager()->fetchesInFlight(), 0);
    QCOMPARE(page->nameField()->text(), QStringLiteral("Provider"));

    // The blanks around the URL must not reach the request, or the provider would not find the
    // subscription.
    page->urlField()->setText(" " + provider.url("alpha") + " ");
    page->addButton()->click();
    // Cleared at once; the fetch shows while it runs.
    QVERIFY(page->urlField()->text().isEmpty() && page->nameField()->text().isEmpty());
    // No event has been processed since the click, so the answer cannot have arrived and the strip
    // must still be showing. Waiting before these two checks would make them a matter of timing.
    QVERIFY(page->progress()->isVisible());
    QCOMPARE(page->progress()->label()->text(), QStringLiteral("Fetching subscription…"));
    QCOMPARE(waitForFetch(done), Outcome::Imported);
    QVERIFY(!page->progress()->isVisible());

    const QJsonObject record = window->profilesSection->loadSubscriptions().first().toObject();
    const QStringList paths = record.value("serverPaths").toVariant().toStringList();
    QCOMPARE(paths.size(), 3);
    // Imported servers follow the existing one and keep the provider's order.
    QCOMPARE(serverList(), QStringList{own} + paths);
    QCOMPARE(serverName(paths.at(2)), QStringLiteral("Gamma"));
    QCOMPARE(window->catalog->currentPath(), own); // an import does not change the current server
    // Worked out here and not written as fixed text, because the same second falls on different
    // days in different time zones.
    const QString until = QDateTime::fromSecsSinceEpoch(1893456000).toString("dd.MM.yyyy");
    settle(window.get()); // rows added to a shown list appear on the next turn of the loop
    const QStringList texts = labelTexts(page);
    QVERIFY2(texts.contains("Provider") && texts.contains("3 servers · until " + until),
             qPrintable(texts.join('|')));
    QVERIFY(!texts.contains("No subscriptions yet. Add one above."));
    QVERIFY(listChanged.count() >= 1);
    QVERIFY(toastTexts(window.get()).contains("Subscription imported: 3 servers"));
    // Checks the client name as the provider received it, on the most recent recorded event.
    QCOMPARE(provider.events().last().value("ua").toString(), QStringLiteral("ORVO/1.0"));
    const QStringList shown = rowNames(window->findChild<ServersPage*>());
    for (const char* name : {"Own", "Alpha", "Beta", "Gamma"})
        QVERIFY2(shown.contains(name), qPrintable(shown.join('|')));
    // The log line names the host and the counts only; cleanup checks that path and token stay out
    // of it.
    QVERIFY(readFile(appLogPath()).contains("subscription 127.0.0.1: 3 servers (0 skipped)"));

    // The switch is only stored: nothing is fetched when it goes on.
    provider.clearEvents();
    QVERIFY(!page->autoUpdateToggle()->isChecked());
    // Presses the middle of the row and not the switch itself, to show that the whole row works as
    // the button. Press and release go to the same point, as a click needs both.
    const QPoint at = page->autoUpdateRow()->rect().center();
    WindowFixture::send(page->autoUpdateRow(), QEvent::MouseButtonPress, at,
                        page->autoUpdateRow()->mapToGlobal(at));
    WindowFixture::send(page->autoUpdateRow(), QEvent::MouseButtonRelease, at,
                        page->autoUpdateRow()->mapToGlobal(at));
    QVERIFY(page->autoUpdateToggle()->isChecked());
    QCOMPARE(QSettings().value("subscriptionAutoUpdate").toBool(), true);
    QCOMPARE(window->profilesSection->subscriptionManager()->fetchesInFlight(), 0);
    QVERIFY(provider.events().isEmpty());
}

// The add page hands an https text to the subscription and shows its progress.
void TestSubscriptionsWindow::linkOnTheAddPageShowsProgress()
{
    // Served without an end date, which is why the page's text is later just "2 servers" with no
    // "until" part.
    provider.serve("alpha", (trojan(1, "Alpha") + "\n" + trojan(2, "Beta")).toUtf8());
    window->showPage(OrvoUi::PageId::AddConnection, false);
    auto* page = window->findChild<AddConnectionPage*>();
    QSignalSpy done(window->profilesSection->subscriptionManager(), &SubscriptionManager::fetchFinished);
    window->profilesSection->addPage->keyEdit()->setText(
        provider.url("alpha", "HTTPS")); // the scheme in any case
    // Return in the key field must do the same as the page's button; the strip is checked before
    // any event is processed, so the fetch is still running.
    QTest::keyClick(window->profilesSection->addPage->keyEdit(), Qt::Key_Return);
    QVERIFY(page->fetchProgress()->isVisible());
    QCOMPARE(waitForFetch(done), Outcome::Imported);
    QVERIFY(!page->fetchProgress()->isVisible());
    QCOMPARE(serverList().size(), 2);
    // The add page has no field for a name, so the record is named after the URL's host.
    QCOMPARE(window->profilesSection->loadSubscriptions().first().toObject().value("name").toString(),
             QStringLiteral("127.0.0.1"));
    // The subscriptions page, built before, shows the new record.
    QVERIFY(labelTexts(subscriptionsPage()).contains("2 servers"));
}

void TestSubscriptionsWindow::refreshKeepsTheCurrentServerAndTheTunnel()
{
    const QStringList old = importAlpha();
    // Done before the tunnel flag is set and before the spy exists: picking a server by hand while
    // connected asks for the tunnel's end, which would spoil the count of zero below.
    window->profilesSection->setActiveServer(old.at(1)); // Beta
    window->state->setTunnelConnected(true);
    QSignalSpy deactivated(window->profilesSection, &ProfilesSection::deactivateRequested);
    int currentMoves = 0;
    // The signal carries a set of flags and is also sent for other changes, so only those with
    // CurrentChanged are counted. Exactly one at the end means the current server went straight
    // from the old Beta to the new one, with no stop at another server between.
    connect(window->catalog, &ServerCatalog::changed, this, [&currentMoves](ServerCatalog::Changes what) {
        if (what & ServerCatalog::CurrentChanged) ++currentMoves;
    });
    // Beta is the only server in both answers: Alpha and Gamma are gone and Delta is new. The
    // refresh therefore has to recognise the current server in the new list and not merely keep a
    // path.
    provider.serve("alpha", (trojan(4, "Delta") + "\n" + trojan(2, "Beta")).toUtf8());
    QSignalSpy done(window->profilesSection->subscriptionManager(), &SubscriptionManager::fetchFinished);
    const QList<QToolButton*> updates = rowButtons(subscriptionsPage(), "Update");
    QCOMPARE(updates.size(), 1);
    updates.first()->click();
    QVERIFY(!updates.first()->isEnabled()); // no second fetch of the same one while it runs
    QCOMPARE(waitForFetch(done), Outcome::Imported);

    // The paths are new even for Beta, as the loop below expects each old file to be gone.
    // Whatever remembers the current server by its path must be moved along.
    const QStringList fresh = window->profilesSection->loadSubscriptions()
                                  .first()
                                  .toObject()
                                  .value("serverPaths")
                                  .toVariant()
                                  .toStringList();
    QCOMPARE(fresh.size(), 2);
    for (const QString& path : old)
        QVERIFY(!QFile::exists(path));
    QCOMPARE(serverList(), fresh);
    // Beta's replacement is current everywhere, and the tunnel was left alone.
    QCOMPARE(window->catalog->currentPath(), fresh.at(1));
    // The path is held in three places: the catalog, the setting read at the next start and the
    // section's own answer. One left behind would point to a deleted file.
    QCOMPARE(QSettings().value("lastConfig").toString(), fresh.at(1));
    QCOMPARE(window->profilesSection->serverConfigPath(), fresh.at(1));
    QCOMPARE(currentMoves, 1);
    QCOMPARE(deactivated.size(), 0);
    QVERIFY(window->state->tunnelConnected());
    QVERIFY(labelTexts(subscriptionsPage()).contains("2 servers")); // this answer had no end date
}

void TestSubscriptionsWindow::moveCurrentServerLeavesTheTunnel()
{
    const QString a = addServer(R"({"serverName":"A","serverIpv4AddrIn":"203.0.113.1"})", true);
    const QString b = addServer(R"({"serverName":"B","serverIpv4AddrIn":"203.0.113.2"})");
    // Set only after both servers were added, because making A current with the tunnel up would
    // itself have asked for its end.
    window->state->setTunnelConnected(true);
    QSignalSpy deactivated(window->profilesSection, &ProfilesSection::deactivateRequested);
    QSignalSpy listChanged(window->profilesSection, &ProfilesSection::serverListChanged);
    // The quiet way to change the current server, meant for a server whose file was replaced: the
    // catalog and the stored setting follow, but no deactivation is requested.
    window->profilesSection->moveCurrentServer(b);
    QCOMPARE(window->catalog->currentPath(), b);
    QCOMPARE(QSettings().value("lastConfig").toString(), b);
    QCOMPARE(deactivated.size(), 0);
    QCOMPARE(listChanged.size(), 1); // the drawer marks the new one
    // A path with no file behind it is ignored, so the current server never becomes one that
    // cannot be read.
    window->profilesSection->moveCurrentServer(root.filePath("missing.json"));
    QCOMPARE(window->catalog->currentPath(), b);
    // Picking a server by hand still ends the tunnel.
    window->profilesSection->setActiveServer(a);
    QCOMPARE(deactivated.size(), 1);
}

void TestSubscriptionsWindow::deleteAsksThenRemovesServers()
{
    const QString own = addServer(R"({"serverName":"Own","serverIpv4AddrIn":"203.0.113.5"})");
    const QStringList paths = importAlpha();
    // Makes one of the servers about to be removed the current one, so that the deletion also has
    // to choose a replacement.
    window->profilesSection->setActiveServer(paths.at(0));
    window->showPage(OrvoUi::PageId::Subscriptions, true);
    QList<QToolButton*> deletes = rowButtons(subscriptionsPage(), "Delete");
    QCOMPARE(deletes.size(), 1);

    deletes.first()->click();
    QVERIFY(sheetCard());
    QVERIFY(labelTexts(sheetCard()).contains("Delete subscription?"));
    QVERIFY(labelTexts(sheetCard()).contains("Provider — its servers will be removed."));
    buttonIn(sheetCard(), "Cancel")->click();
    // Cancel must leave both halves in place, the server files and the record that names them.
    for (const QString& path : paths)
        QVERIFY(QFile::exists(path));
    QCOMPARE(window->profilesSection->loadSubscriptions().size(), 1);

    // Lets the cancelled sheet finish closing before the next one opens. The button is then
    // searched for again, since the row may have been rebuilt and the earlier pointer be stale.
    settle(window.get());
    rowButtons(subscriptionsPage(), "Delete").first()->click();
    buttonIn(sheetCard(), "Continue")->click();
    for (const QString& path : paths)
        QVERIFY(!QFile::exists(path));
    // Only the subscription's servers leave the list; the one added by hand stays, with its file.
    QCOMPARE(serverList(), QStringList{own});
    QVERIFY(window->profilesSection->loadSubscriptions().isEmpty());
    settle(window.get());
    QVERIFY(labelTexts(subscriptionsPage()).contains("No subscriptions yet. Add one above."));
    // The current server went with it: the remaining one is shown instead.
    QCOMPARE(window->catalog->currentPath(), own);
    QCOMPARE(rowNames(window->findChild<ServersPage*>()).filter("Alpha").size(), 0);
}

void TestSubscriptionsWindow::insecureUrlsAreNeverRequested_data()
{
    // Both entrances for a URL are covered, and the capitals show that the scheme is compared
    // without regard to case.
    QTest::addColumn<bool>("addPage");
    QTest::addColumn<QString>("scheme");
    QTest::newRow("subscriptions page") << false << "http";
    QTest::newRow("add page") << true << "http";
    QTest::newRow("add page, capitals") << true << "HTTP";
}

void TestSubscriptionsWindow::insecureUrlsAreNeverRequested()
{
    QFETCH(bool, addPage);
    QFETCH(QString, scheme);
    // The provider is ready to answer this name, so a request made by mistake would appear among
    // its events.
    provider.serve("alpha", trojan(1, "Alpha").toUtf8());
    const QString address = provider.url("alpha", scheme);
    // The slots are called directly. The add page's import also accepts keys and other texts, so
    // it has to recognise the plain scheme by itself.
    if (addPage) {
        window->showPage(OrvoUi::PageId::AddConnection, false);
        window->profilesSection->addPage->keyEdit()->setText(address);
        window->profilesSection->onImportClicked();
    } else {
        window->showPage(OrvoUi::PageId::Subscriptions, false);
        subscriptionsPage()->urlField()->setText(address);
        window->profilesSection->onAddSubscriptionClicked();
        QVERIFY(subscriptionsPage()->urlField()->text().isEmpty()); // cleared also when refused
    }
    // Compares the complete list, so a second message, such as one about a failed fetch, would be
    // caught too.
    QCOMPARE(
        toastTexts(window.get()),
        QStringList{"Insecure HTTP subscription — a network attacker could inject servers. Prefer HTTPS."});
    QVERIFY(!subscriptionsPage()->progress()->isVisible());
    QVERIFY(readFile(appLogPath())
                .contains("security: subscription over plain HTTP — MITM server-injection risk: 127.0.0.1"));
    // A request after it is the only one the provider ever sees.
    provider.serve("barrier", trojan(2, "Beta").toUtf8());
    QSignalSpy done(window->profilesSection->subscriptionManager(), &SubscriptionManager::fetchFinished);
    window->profilesSection->importSubscription(provider.url("barrier"), QString());
    QCOMPARE(waitForFetch(done), Outcome::Imported);
    const QList<QJsonObject> seen = provider.events();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).value("event").toString(), QStringLiteral("connect"));
    QVERIFY(seen.at(1).value("path").toString().startsWith("/sub/barrier"));
    // The one record belongs to the permitted fetch; the refused URL was not stored for a later
    // refresh either.
    QCOMPARE(window->profilesSection->loadSubscriptions().size(), 1);
}

void TestSubscriptionsWindow::backupWarnsThenWritesOwnerOnly()
{
    // The config includes a private key, which is what the warning and the owner-only file mode
    // are about. The whole config is compared below, so the key must be in the backup.
    const QString home = addServer(
        R"({"serverName":"Home","serverIpv4AddrIn":"203.0.113.7","privateKey":"SECRET-KEY"})", true);
    QSettings().setValue("killSwitchEnabled", false);
    window->showPage(OrvoUi::PageId::Backup, true);
    auto* page = window->findChild<BackupPage*>();
    savedFile = root.filePath("saved.backup");
    // Removes what an earlier run of the test may have left, or the check that nothing was written
    // after Cancel would have no meaning.
    QFile::remove(savedFile);

    // The warning comes first; cancelling it asks for no file.
    page->makeButton()->click();
    QVERIFY(sheetCard());
    QVERIFY(labelTexts(sheetCard()).contains(backupWarningText()));
    QVERIFY(saveDialogs.isEmpty());
    buttonIn(sheetCard(), "Cancel")->click();
    QVERIFY(saveDialogs.isEmpty() && !QFile::exists(savedFile));

    page->makeButton()->click();
    buttonIn(sheetCard(), "Continue")->click();
    QCOMPARE(saveDialogs.size(), 1);
    QVERIFY(saveDialogs.first().endsWith("/ORVO.backup"));
    // Readable and writable by the owner and nobody else, as the file holds the servers' keys.
    QCOMPARE(fileMode(savedFile), 0600);
    const QJsonObject document = QJsonDocument::fromJson(readBytes(savedFile)).object();
    QCOMPARE(document.value("orvoBackup").toInt(), 1);
    // The current server is stored as an index into the servers array, not as a path, because the
    // paths change on restore.
    QCOMPARE(document.value("active").toInt(), 0);
    QCOMPARE(document.value("servers").toArray().first().toObject().value("config").toObject(),
             ServerStore::configFromFile(home));
    // Has to be a JSON boolean: the text "false" would not compare equal to it.
    QCOMPARE(document.value("settings").toObject().value("killSwitchEnabled"), QJsonValue(false));
    QVERIFY(toastTexts(window.get()).contains("Backup file saved"));

    // A place that cannot be written says so; a cancelled dialog does nothing.
    savedFile = root.filePath("no-such-folder/saved.backup");
    page->makeButton()->click();
    buttonIn(sheetCard(), "Continue")->click();
    QVERIFY2(toastTexts(window.get()).filter("Cannot write " + savedFile).size() == 1,
             qPrintable(toastTexts(window.get()).join('|')));
    savedFile.clear();
    page->makeButton()->click();
    buttonIn(sheetCard(), "Continue")->click();
    // One dialog each for the saved file, the unwritable place and the empty answer. The first,
    // cancelled warning added none.
    QCOMPARE(saveDialogs.size(), 3);
}

void TestSubscriptionsWindow::restoreReplacesServersAndSwitchesAutostart()
{
    const QString old = addServer(R"({"serverName":"Old","serverIpv4AddrIn":"203.0.113.9"})", true);
    // The index 1 picks Second as the current server. The settings also carry a serverList of
    // their own, which must not win over the list built from the restored servers; the count of
    // two below shows that it did not.
    const QJsonObject backup{
        {"orvoBackup", 1},
        {"active", 1},
        {"servers", QJsonArray{QJsonObject{{"config", json(R"({"serverName":"First"})")}},
                               QJsonObject{{"config", json(R"({"serverName":"Second"})")}}}},
        {"settings", json(R"({"autoLaunch":true,"dnsPrimary":"192.0.2.53","serverList":["x"]})")}};
    pickedFile = writeBackup(backup);
    window->showPage(OrvoUi::PageId::Backup, true);
    auto* page = window->findChild<BackupPage*>();
    QSignalSpy listChanged(window->profilesSection, &ProfilesSection::serverListChanged);

    page->restoreButton()->click();
    QVERIFY(labelTexts(sheetCard()).contains("Import settings from a backup file?"));
    QVERIFY(labelTexts(sheetCard()).contains("All current settings will be reset"));
    buttonIn(sheetCard(), "Continue")->click();

    // A restore replaces the servers and does not add to them: the old file is deleted, not just
    // dropped from the list.
    QVERIFY(!QFile::exists(old));
    const QStringList list = serverList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(serverName(list.at(0)), QStringLiteral("First"));
    QCOMPARE(serverName(list.at(1)), QStringLiteral("Second"));
    QCOMPARE(window->catalog->currentPath(), list.at(1));
    QCOMPARE(QSettings().value("lastConfig").toString(), list.at(1));
    QCOMPARE(QSettings().value("dnsPrimary").toString(), QStringLiteral("192.0.2.53"));
    // The setting alone would not start the program at login; the restore also has to create the
    // autostart entry that matches it.
    QVERIFY(QFile::exists(OrvoPlatform::AutostartEntry::filePath()));
    QVERIFY(listChanged.count() >= 1);
    QVERIFY(toastTexts(window.get()).contains("Settings restored from backup file"));
    // A successful restore leaves the backup page for Home, while a failed one stays, as
    // failedRestoreSaysWhy checks.
    QCOMPARE(window->pages->currentIndex(), OrvoUi::pageIndex(OrvoUi::PageId::Home));

    // The same switch turns the entry off again.
    QJsonObject off = backup;
    // Here the switch is the text "false" and not a boolean. It has to be read as off; treating
    // any non-empty text as true would leave the entry in place.
    off.insert("settings", json(R"({"autoLaunch":"false"})"));
    // Enters behind the file dialog and the question, so no sheet has to be answered.
    window->profilesSection->restoreBackupFrom(writeBackup(off));
    QVERIFY(!QFile::exists(OrvoPlatform::AutostartEntry::filePath()));
    for (const QString& path : list)
        QVERIFY(!QFile::exists(path)); // the first restore's files went
}

void TestSubscriptionsWindow::unusableBackupsChangeNothing_data()
{
    // Each row names a picked file and the message it must bring. The test body is the same for
    // all of them, because whatever the reason, nothing may change.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("tunnelUp");
    QTest::addColumn<QString>("shown"); // a toast, or the sheet's title
    QTest::newRow("no servers") << QByteArray(R"({"orvoBackup":1,"active":-1,"servers":[],"settings":{}})")
                                << false << "The backup holds no servers; nothing was changed";
    // An entry with an empty config and one with no config at all both count as no server. The
    // autoLaunch setting beside them must not be applied on its own, which the check for the
    // autostart entry proves.
    QTest::newRow("only empty entries")
        << QByteArray(R"({"orvoBackup":1,"servers":[{"config":{}},{}],"settings":{"autoLaunch":true}})")
        << false << "The backup holds no servers; nothing was changed";
    // The server in it is usable, so the version number alone is the reason for the refusal.
    QTest::newRow("another version") << QByteArray(
                                            R"({"orvoBackup":2,"servers":[{"config":{"serverName":"X"}}]})")
                                     << false
                                     << "This backup was made by another version and cannot be restored";
    QTest::newRow("foreign file") << QByteArray("{\"some\":\"json\"}") << false
                                  << "Cannot import configuration";
    QTest::newRow("junk") << QByteArray("\x01\x02 not a backup") << false << "Cannot import configuration";
    // A valid backup, refused only because the tunnel is up.
    QTest::newRow("tunnel up") << QByteArray(R"({"orvoBackup":1,"servers":[{"config":{"serverName":"X"}}]})")
                               << true << "Cannot restore backup settings during active connection";
}

void TestSubscriptionsWindow::unusableBackupsChangeNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, tunnelUp);
    QFETCH(QString, shown);
    const QString a = addServer(R"({"serverName":"A","serverIpv4AddrIn":"203.0.113.1"})", true);
    const QString b = addServer(R"({"serverName":"B","serverIpv4AddrIn":"203.0.113.2"})");
    // Two servers, their list and one setting are recorded as the state that must still be there
    // after the refusal.
    const QStringList list = serverList();
    QSettings().setValue("dnsPrimary", "192.0.2.1");
    pickedFile = root.filePath("picked.backup");
    writeBytes(pickedFile, file);
    window->state->setTunnelConnected(tunnelUp);

    window->profilesSection->onRestoreBackupClicked();
    buttonIn(sheetCard(), "Continue")->click();
    // Some refusals are toasts and others open a sheet, so the texts of both are searched together
    // and the data rows need not say which it is.
    const QStringList seen = toastTexts(window.get()) + labelTexts(sheetCard());
    QVERIFY2(seen.contains(shown), qPrintable(seen.join('|')));
    QVERIFY(QFile::exists(a) && QFile::exists(b));
    QCOMPARE(serverList(), list);
    QCOMPARE(window->catalog->currentPath(), a);
    QCOMPARE(QSettings().value("dnsPrimary").toString(), QStringLiteral("192.0.2.1"));
    QVERIFY(!QFile::exists(OrvoPlatform::AutostartEntry::filePath()));
    // A file that is no backup might be tried as a single connection, which would land in the
    // default server file; its absence shows that this went nowhere.
    QVERIFY(!QFile::exists(window->servers.defaultPath()));
    // Counts the files, so a restored server written before the refusal and left unlisted would
    // show up as a third.
    QCOMPARE(QDir(ServerStore::serversDir()).entryList(QDir::Files).size(), 2);
}

// A connection file picked on the backup page is one server: it replaces the
// default server file only after a question.
void TestSubscriptionsWindow::otherFileAsksBeforeItIsApplied()
{
    const QString a = addServer(R"({"serverName":"A","serverIpv4AddrIn":"203.0.113.1"})", true);
    // The path is a real connection file from the test data. Cancelling the second question must
    // leave everything as it was; only the second round, answered with Import, applies it.
    pickedFile = QStringLiteral(ORVO_TEST_DATA_DIR "/profiles/owg.conf");
    window->profilesSection->onRestoreBackupClicked();
    buttonIn(sheetCard(), "Continue")->click();
    QVERIFY(labelTexts(sheetCard()).contains("This file is not a backup"));
    buttonIn(sheetCard(), "Cancel")->click();
    QVERIFY(!QFile::exists(window->servers.defaultPath()));
    QCOMPARE(window->catalog->currentPath(), a);

    window->profilesSection->onRestoreBackupClicked();
    buttonIn(sheetCard(), "Continue")->click();
    buttonIn(sheetCard(), "Import")->click();
    const QString legacy = window->servers.defaultPath();
    // The default file is stored behind the ORVO1 mark and not as plain JSON, yet configFromFile
    // reads it back with the connection's own keys.
    QVERIFY(readBytes(legacy).startsWith("ORVO1"));
    QVERIFY(ServerStore::configFromFile(legacy).contains("Jc"));
    QCOMPARE(window->catalog->currentPath(), legacy);
    QCOMPARE(QSettings().value("lastConfig").toString(), legacy);
    // The imported connection becomes current without joining the list, and the listed server A
    // keeps its file.
    QCOMPARE(serverList(), QStringList{a}); // not listed
    QVERIFY(QFile::exists(a));
    QVERIFY(toastTexts(window.get()).contains("Settings restored from backup file"));
}

void TestSubscriptionsWindow::failedRestoreSaysWhy()
{
    // The old server lives outside the servers folder, which cannot be made.
    const QString old = root.filePath("old-server.json");
    QString error;
    // Written straight to a path in the temporary folder, so the old server survives when the
    // servers folder is taken away below.
    QVERIFY(ServerStore::writeProfileTo(old, json(R"({"serverName":"Old"})"), &error));
    window->profilesSection->serverStore().saveServerList({old});
    window->profilesSection->setActiveServer(old);
    QDir(ServerStore::serversDir()).removeRecursively();
    // A plain file in the folder's place makes creating the folder fail for every user. Taking
    // away permissions would not do, since this test may run as root.
    writeBytes(ServerStore::serversDir(), "a file where the folder goes");
    const QJsonObject backup{
        {"orvoBackup", 1}, {"servers", QJsonArray{QJsonObject{{"config", json(R"({"serverName":"New"})")}}}}};
    window->showPage(OrvoUi::PageId::Backup, true);

    window->profilesSection->restoreBackupFrom(writeBackup(backup));
    // Removed before the checks, because a failing one leaves the function at once and the
    // obstacle would stay behind for the next test.
    QFile::remove(ServerStore::serversDir());
    QVERIFY2(toastTexts(window.get()).contains("Cannot write " + ServerStore::serversDir()),
             qPrintable(toastTexts(window.get()).join('|')));
    QVERIFY(readFile(appLogPath()).contains("backup restore failed: "));
    QVERIFY(QFile::exists(old));
    QCOMPARE(serverList(), QStringList{old});
    // The old server must stay on disk, in the list and current: a restore may drop the old ones
    // only once the new ones are written.
    QCOMPARE(window->catalog->currentPath(), old);
    QCOMPARE(window->pages->currentIndex(), OrvoUi::pageIndex(OrvoUi::PageId::Backup));
}

// Bad settings: the servers and the good settings are restored and the
// refused keys named; a file over 64 MiB is not read and changes nothing.
// (The limit of 5000 servers is shown by test-backup-restore: a list that long
// costs the window's server pages far more than the restore itself.)
void TestSubscriptionsWindow::hostileBackupsAreBoundedAndNamed()
{
    const QString a = addServer(R"({"serverName":"A","serverIpv4AddrIn":"203.0.113.1"})", true);
    QSettings().setValue("lang", "en");
    const QString huge = root.filePath("huge.backup");
    {
        // The inner block closes the file before it is read. resize() sets the length without
        // writing any content, and 65 MiB is one above the limit of 64.
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.resize(qint64(65) * 1024 * 1024));
    }
    window->profilesSection->restoreBackupFrom(huge);
    QVERIFY(toastTexts(window.get())
                .contains("The file is larger than 64 MiB and was not read; nothing was changed"));
    QCOMPARE(serverList(), QStringList{a});
    QFile::remove(huge);

    // Gives S0, S1 and S2, which replace server A although some of the settings beside them are
    // refused.
    QJsonArray servers;
    for (int i = 0; i < 3; ++i)
        servers.append(QJsonObject{{"config", QJsonObject{{"serverName", QStringLiteral("S%1").arg(i)}}}});
    // Inside the raw string, \n is a JSON escape, so the dnsPrimary value really ends in a line
    // break. lang is shaped like a path and also refused, while dnsSecondary is valid and must get
    // through.
    const QJsonObject backup{{"orvoBackup", 1},
                             {"servers", servers},
                             {"settings", json(R"({"lang":"../../x","dnsPrimary":"192.0.2.1\n",
                                                   "dnsSecondary":"192.0.2.2"})")}};
    window->profilesSection->restoreBackupFrom(writeBackup(backup));
    const QStringList seen = toastTexts(window.get());
    // The toast names the refused keys in alphabetical order, though the backup has lang first.
    QVERIFY2(seen.contains("These settings were not restored, their values are not valid: dnsPrimary, lang"),
             qPrintable(seen.join('|')));
    QCOMPARE(serverList().size(), 3);
    // A refused key keeps the value it had before; it is neither cleared nor reset.
    QCOMPARE(QSettings().value("lang").toString(), QStringLiteral("en"));
    QCOMPARE(QSettings().value("dnsSecondary").toString(), QStringLiteral("192.0.2.2"));
    QVERIFY(!QFile::exists(a));
    QVERIFY(readFile(appLogPath()).contains("backup restore: These settings were not restored"));
}

// A refresh killed after moving its files in: the next window start removes,
// once its first frame is out, the ones never listed and the run's staging
// folder, and keeps the rest.
void TestSubscriptionsWindow::startSweepsWhatAKilledRunLeft()
{
    const QString listed = addServer(R"({"serverName":"Listed","serverIpv4AddrIn":"203.0.113.1"})", true);
    QString error;
    // Written into the servers folder but never listed, as a file is between being moved in and
    // being recorded.
    const QString orphan =
        window->profilesSection->serverStore().writeServerFile(json(R"({"serverName":"Orphan"})"), &error);
    // Unlisted as well, but it will not be named in the journal. The sweep may delete only what
    // the journal proves to come from the killed run.
    const QString other =
        window->profilesSection->serverStore().writeServerFile(json(R"({"serverName":"Other"})"), &error);
    const QString killed = ServerStore::serversDir() + "/.staging-k1lled";
    QVERIFY(QDir().mkpath(killed));
    writeBytes(killed + "/0.json", "staged, never moved");
    // The journal names a listed file and an unlisted one, so being named is not enough for
    // deletion: the file must also be missing from the list. Of the three servers only Orphan
    // meets both conditions.
    writeBytes(killed + "/moved.json", QJsonDocument(QJsonArray{listed, orphan}).toJson());
    window.reset();

    newWindow();
    QVERIFY(WindowFixture::show(window.get()));
    // The sweep runs after the first frame, hence the polling. The folder is the thing waited for
    // and the orphan is then checked without a wait, so the files have to be gone before the
    // folder that names them.
    QTRY_VERIFY(!QDir(killed).exists());
    QVERIFY(!QFile::exists(orphan));
    QVERIFY(QFile::exists(listed));
    QVERIFY(QFile::exists(other)); // no journal names it
    QCOMPARE(serverList(), QStringList{listed});
    QCOMPARE(window->catalog->currentPath(), listed);
}

void TestSubscriptionsWindow::shoot(const QString& name)
{
    // Events first, so that queued layout work is done, then the page change and the animations
    // are brought to their end, and events once more for what those ends set off. Otherwise the
    // picture could show a page in mid-slide. A failed save is recorded as a failure but leaves
    // only this helper, so the remaining pictures are still taken.
    QCoreApplication::processEvents();
    window->settleNavigation();
    finishAnimations(window.get());
    QCoreApplication::processEvents();
    QVERIFY(window->grab().toImage().save(QDir(kShots).filePath(name)));
}

void TestSubscriptionsWindow::screenshots()
{
    for (const bool light : {false, true}) {
        // The theme is held in globals and in the application's style sheet, so all three are set
        // before newWindow builds the pages that use them.
        lightTheme = light;
        activePalette = light ? &kLightPalette : &kDarkPalette;
        qApp->setStyleSheet(applicationStyleSheet(*activePalette));
        // Both rounds start from the same state. Without removing the subscriptions file, the
        // light round would show the dark round's two records on the page meant to be empty.
        QSettings().clear();
        QFile::remove(subscriptionsPath());
        newWindow();
        const QString theme = light ? QStringLiteral("light") : QStringLiteral("dark");

        window->showPage(OrvoUi::PageId::Backup, false);
        shoot(QStringLiteral("profiles-page-10-backup-%1.png").arg(theme));
        window->profilesSection->onMakeBackupClicked();
        shoot(QStringLiteral("profiles-sheet-backup-warning-%1.png").arg(theme));
        // The sheet has to be closed before the next page is shown, or it would lie over the
        // following pictures.
        window->sheets->closeSheet();

        window->showPage(OrvoUi::PageId::Subscriptions, false);
        shoot(QStringLiteral("profiles-page-30-subscriptions-empty-%1.png").arg(theme));
        QString error;
        // Written straight to the file with no provider involved. One record has an end date and
        // five servers, the other no date and one server, so both forms of the row are in the
        // picture; the paths are only counted and name no files.
        QVERIFY(saveSubscriptions({QJsonObject{{"id", "1"},
                                               {"url", "https://sub.example.com/a"},
                                               {"name", "Provider"},
                                               {"expire", 1893456000},
                                               {"serverPaths", QJsonArray{"a", "b", "c", "d", "e"}}},
                                   QJsonObject{{"id", "2"},
                                               {"url", "https://vpn.example.org/s"},
                                               {"name", "vpn.example.org"},
                                               {"serverPaths", QJsonArray{"f"}}}},
                                  &error));
        window->profilesSection->refreshSubscriptionsList();
        // The progress is fed by hand, which keeps the picture the same on each run: 24 of 64 KiB
        // received, a little over a third of the bar.
        SubscriptionFetches fetching;
        fetching.started("https://sub.example.com/a");
        fetching.progressed("https://sub.example.com/a", 24 * 1024, 64 * 1024);
        subscriptionsPage()->showFetches(fetching);
        subscriptionsPage()->urlField()->setText("https://sub.example.com/a");
        shoot(QStringLiteral("profiles-page-30-subscriptions-%1.png").arg(theme));
        // Works on a copy, so the download state in fetching stays unchanged for the add page's
        // picture below. Once files are being staged, the label and the bar count servers and no
        // longer bytes.
        SubscriptionFetches updating = fetching;
        updating.staged("https://sub.example.com/a", 1200, 5000);
        subscriptionsPage()->showFetches(updating);
        QCOMPARE(subscriptionsPage()->progress()->label()->text(), QStringLiteral("Updating… 1200/5000"));
        QCOMPARE(subscriptionsPage()->progress()->bar()->value(), 1200);
        QCOMPARE(subscriptionsPage()->progress()->bar()->maximum(), 5000);
        shoot(QStringLiteral("profiles-page-30-subscriptions-updating-%1.png").arg(theme));
        // Puts the subscriptions page back to the download state, to match what the add page shows
        // next.
        subscriptionsPage()->showFetches(fetching);
        window->showPage(OrvoUi::PageId::AddConnection, false);
        window->profilesSection->addPage->keyEdit()->setText("https://sub.example.com/a");
        window->findChild<AddConnectionPage*>()->fetchProgress()->showFetches(fetching);
        shoot(QStringLiteral("profiles-page-01-add-connection-fetching-%1.png").arg(theme));
    }
}

// Supplies main() with a QApplication. The moc file is included below it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestSubscriptionsWindow)
#include "test-subscriptions-window.moc"
