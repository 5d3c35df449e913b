// Subscriptions against the test provider on 127.0.0.1 (its CA is trusted only
// by the manager under test). As root the whole test runs in private network
// and mount namespaces.
#include "gui/base/text-translation.h"
#include "gui/profiles/server-staging.h"
#include "gui/profiles/server-store.h"
#include "gui/profiles/subscription-file.h"
#include "gui/profiles/subscription-manager.h"
#include "tests/gui/profiles/subscription-provider.h"
#include "tests/support/memory-peak.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <functional>
#include <sched.h>
#include <unistd.h>

using Outcome = SubscriptionManager::Outcome;

namespace {

// Part of the provider's addresses. The tests search the log lines, Qt's messages and the saved
// records for it, and it must turn up in none of them.
constexpr const char* kToken = SubscriptionProvider::kToken;

// Every Qt message of the run, to look for the token in.
QStringList qtMessages;

// Keeps the text and prints nothing, so Qt messages stay invisible while this handler is
// installed.
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    qtMessages << text;
}

// Gives the exit code, or -1 when the program cannot be started, crashes or takes longer than 60
// seconds. Callers can therefore test for 0 alone.
int run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(60000)) return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A file that cannot be opened reads as empty. The loops that wait for a path to appear in a file
// rely on this: they just look again.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held. A failure ends the whole run through qFatal, since a test without
// its fixture would check something else.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a fixture");
}

QString trojan(int host, const char* name)
{
    return QStringLiteral("trojan://pw%1@198.51.100.%1:443?sni=s.example#%2")
        .arg(host)
        .arg(QLatin1String(name));
}

// Runs `work` from this thread's event queue ahead of every event posted at
// the normal priority: ahead of Qt's own write of the settings, too.
class AheadOfQueue : public QObject
{
public:
    explicit AheadOfQueue(std::function<void()> work) : work_(std::move(work)) {}
    // postEvent takes ownership of the event, so it must come from new. If this object is
    // destroyed first, Qt drops the event and the work does not run.
    void post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority); }

protected:
    bool event(QEvent* event) override
    {
        // Other events still go to QObject, which handles deferred deletion and the like.
        if (event->type() != QEvent::User) return QObject::event(event);
        work_();
        return true;
    }

private:
    std::function<void()> work_;
};

// The links of a refresh generation: `count` named Trojan servers.
QByteArray generationBody(int count, int generation)
{
    QStringList links;
    for (int i = 0; i < count; ++i)
        links << QStringLiteral("trojan://pw%1g%2@198.51.100.%3:443?sni=s.example#N%1")
                     .arg(i)
                     .arg(generation)
                     .arg(i % 250 + 1);
    return links.join("\n").toUtf8();
}

// Nothing is requested from this address, because importBody is handed the bodies directly. Both
// imports use it, which makes the second a refresh of the first.
constexpr char kCrashUrl[] = "https://198.51.100.200/sub/crash";
// Used by the child that writes the lists and by the test that counts them afterwards.
constexpr int kCrashServers = 40;

// A second run of this program that imports one generation, refreshes to the
// next and stands still at `stage` until it is killed: "listed" as the lists
// switch, "written" once the settings file holds the new list. The first
// generation's paths go to `oldFile` first.
int refreshUntil(const QString& settingsFile, const QString& stage, const QString& oldFile)
{
    // The settings are declared first and so destroyed last, after the store and the manager that
    // hold pointers to them.
    QSettings settings(settingsFile, QSettings::IniFormat);
    ServerStore store(&settings);
    SubscriptionManager manager(&store, &settings);
    QEventLoop loop;
    // Both imports have to end from within the event loop, because a quit that comes before exec()
    // has no effect.
    QObject::connect(&manager, &SubscriptionManager::fetchFinished, &loop, &QEventLoop::quit);
    manager.importBody(QString::fromLatin1(kCrashUrl), QString(), {}, generationBody(kCrashServers, 1));
    loop.exec();
    // One path per line, written before the refresh starts. The parent splits the file at the line
    // breaks and compares it with the list it finds after the kill.
    writeBytes(oldFile, settings.value("serverList").toStringList().join('\n').toUtf8());
    const auto standStill = [&stage] {
        // The line tells the parent that the child may be killed now. Standard output is a pipe
        // here and therefore buffered, so without the flush the parent would wait in vain.
        std::printf("%s\n", qPrintable(stage));
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    };
    // Connected only after the first import, so that the refresh alone sets it off.
    QObject::connect(&manager, &SubscriptionManager::serversChanged, &manager, [&] {
        // Stops inside the signal itself. The event loop does not turn again, so a settings write
        // that waits in this thread's queue cannot start.
        if (stage == QLatin1String("listed")) standStill();
        // For "written" the signal has to return first, so the waiting is put into an event. The
        // object stays alive until the process is killed, as the event needs it after this handler
        // has returned.
        auto* hold = new AheadOfQueue([&] {
            const QString last = manager.loadSubscriptions()
                                     .first()
                                     .toObject()
                                     .value("serverPaths")
                                     .toArray()
                                     .last()
                                     .toString();
            // This thread is blocked here, so the write has to come from another one. The last
            // path of the new list is enough to look for, as it is not in the file while that
            // holds the old list.
            while (!readBytes(settingsFile).contains(last.toUtf8()))
                QThread::msleep(5);
            // Standing still in the event keeps this thread from going on to whatever follows the
            // settings write, such as the removal of the old files.
            standStill();
        });
        hold->post();
    });
    manager.importBody(QString::fromLatin1(kCrashUrl), QString(), {}, generationBody(kCrashServers, 2));
    loop.exec();
    return 1; // never reached: killed while standing still
}

} // namespace

// Drives a real SubscriptionManager over HTTPS against a provider process. The namespaces, folders
// and provider are set up once in initTestCase. Before each test function and each data row, init
// empties the servers folder and the provider's routes and makes new settings, store and manager;
// cleanup searches the log lines for the token and deletes the three objects. Tests set up an
// answer with serve, run it through fetch, which waits for the outcome, and then compare files,
// settings, records, signals, logs and toasts.
class TestSubscriptionManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void importWritesServersAndRecord();
    void refreshReplacesServersAndKeepsCurrent_data();
    void refreshReplacesServersAndKeepsCurrent();
    void deleteRemovesServers();
    void refusedUrlsAreNeverRequested_data();
    void refusedUrlsAreNeverRequested();
    void laterFetchKeepsEverything_data();
    void laterFetchKeepsEverything();
    void recordsThatCannotBeSavedKeepOldServers();
    void manyLinksAreCappedAtTheLimit();
    void refreshRunsOffTheGuiThread();
    void crashMidRefreshLeavesOneWholeList_data();
    void crashMidRefreshLeavesOneWholeList();
    void expiryWarnings_data();
    void expiryWarnings();
    void timerRefreshesOnlyWhenSwitchedOn();

private:
    QString url(const char* route) const { return provider_.url(route); }
    // Without userInfo the answer has no usage header, and the record's figures then fall back to
    // 0.
    void serve(const char* route, const QByteArray& body, const QByteArray& userInfo = {})
    {
        provider_.serve(route, body, userInfo);
    }
    // An empty name makes the manager name a new subscription after its host.
    Outcome fetch(const QString& url, const QString& name = {});
    QList<QJsonObject> events() const { return provider_.events(); }
    QStringList importAlpha(); // three servers from /sub/alpha

    // Declared before the provider and so destroyed after it, since the provider's folder lies
    // inside.
    QTemporaryDir root_;
    SubscriptionProvider provider_;
    // True only for root, and only if both the new mount namespace and the private remount worked.
    // The test that mounts over the records file is skipped otherwise.
    bool inMountNamespace_ = false;
    // These three are made anew by init and deleted by cleanup, so no pointer to them may be kept
    // from one test to the next.
    QSettings* settings_ = nullptr;
    ServerStore* store_ = nullptr;
    SubscriptionManager* manager_ = nullptr;
    // Filled through the connections made in init. Tests clear both lists when they want to see
    // only what a later fetch says.
    QStringList logs_;
    QStringList toasts_;
};

// The order matters. The namespaces come first, because a process started later inherits them and
// the provider must share this loopback. The remount to private runs only after unshare has
// succeeded, as it would otherwise change the host's mounts. The folders are redirected before any
// settings or server files are touched.
void TestSubscriptionManager::initTestCase()
{
    QString where;
    if (!OrvoTest::enterPrivateNetworkNamespace(&where))
        qInfo("on the host's loopback: %s", qPrintable(where));
    // Mounts made here stay here.
    inMountNamespace_ =
        ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 && run("mount", {"--make-rprivate", "/"}) == 0;
    QVERIFY(root_.isValid());
    OrvoTest::isolateFolders(root_);
    OrvoTest::isolateUserFolders(root_);
    // main sets the same two names for the crash test's child, so that both processes look for the
    // server files in the same place.
    QCoreApplication::setOrganizationName("ORVO");
    QCoreApplication::setApplicationName("orvo-gui");
    // A proxy configured on the machine would otherwise receive the requests meant for 127.0.0.1.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    qInstallMessageHandler(keepMessage);

    QString why;
    QVERIFY2(provider_.start(root_.filePath("provider"),
                             QFINDTESTDATA("../../data/profiles/subscription-server.py"), &why),
             qPrintable(why));
}

// The handler is taken out before the list is walked, so the list no longer grows and a failure
// can be printed again. "/sub/" is looked for beside the token because the path of an address must
// not show up either.
void TestSubscriptionManager::cleanupTestCase()
{
    provider_.stop();
    qInstallMessageHandler(nullptr);
    for (const QString& line : std::as_const(qtMessages))
        QVERIFY2(!line.contains(kToken) && !line.contains("/sub/"), qPrintable(line));
}

void TestSubscriptionManager::init()
{
    QDir(ServerStore::serversDir()).removeRecursively();
    QFile::remove(subscriptionsPath());
    // QFile::remove does not remove a folder, so rmdir clears the path when an empty folder stands
    // there. The settings path below is treated the same way.
    QDir().rmdir(subscriptionsPath());
    provider_.clearRoutes();
    provider_.clearEvents();
    QFile::remove(root_.filePath("settings.ini"));
    QDir().rmdir(root_.filePath("settings.ini"));
    // The store needs the settings and the manager needs both, which fixes the order here and the
    // reverse one in cleanup.
    settings_ = new QSettings(root_.filePath("settings.ini"), QSettings::IniFormat);
    store_ = new ServerStore(settings_);
    store_->catalog()->setDefaultPath(root_.filePath("orvo-config.json"));
    manager_ = new SubscriptionManager(store_, settings_); // a network manager of its own each time
    manager_->setTlsConfiguration(provider_.tls());
    logs_.clear();
    toasts_.clear();
    // The lists are emptied before connecting, and the connections end when cleanup deletes the
    // manager.
    connect(manager_, &SubscriptionManager::logLine, this, [this](const QString& line) { logs_ << line; });
    connect(manager_, &SubscriptionManager::toastRequested, this,
            [this](const QString& text) { toasts_ << text; });
    uiRussian = 0;
}

void TestSubscriptionManager::cleanup()
{
    // Runs after every test, so each scenario also proves that its log lines name neither the
    // token, the path nor the route. The host alone may appear.
    for (const QString& line : std::as_const(logs_))
        QVERIFY2(!line.contains(kToken) && !line.contains("/sub/") && !line.contains("alpha"),
                 qPrintable(line));
    // The manager goes first because it was given the store and the settings, and the settings go
    // last because the store was given them.
    delete manager_;
    delete store_;
    delete settings_;
}

// Starts an import and returns its outcome once fetchFinished has come. The signal's arguments
// from index 1 on are the outcome, the number of servers imported and the number of links skipped.
Outcome TestSubscriptionManager::fetch(const QString& address, const QString& name)
{
    // The spy has to exist before the call, because a refused address can be answered before
    // importSubscription returns.
    QSignalSpy done(manager_, &SubscriptionManager::fetchFinished);
    manager_->importSubscription(address, name);
    // wait() looks for a further signal, so calling it after the answer has already come would
    // cost the full 45 seconds.
    if (done.isEmpty()) done.wait(45000);
    if (done.size() != 1) qFatal("no single answer to a fetch");
    return done.first().at(1).value<Outcome>();
}

// Returns the paths in the order of the links, so index 1 is Beta for the callers. The usage
// header gives the record an expiry date, which lets the refresh test see it fall back to 0 after
// an answer without the header.
QStringList TestSubscriptionManager::importAlpha()
{
    serve("alpha", (trojan(1, "Alpha") + "\r\n" + trojan(2, "Beta") + "\r\n" + trojan(3, "Gamma")).toUtf8(),
          "upload=10; download=20; total=1000; expire=1893456000");
    if (fetch(url("alpha")) != Outcome::Imported) qFatal("the first import failed");
    return manager_->loadSubscriptions().first().toObject().value("serverPaths").toVariant().toStringList();
}

void TestSubscriptionManager::importWritesServersAndRecord()
{
    // A server that belongs to no subscription. It has to survive the import and keep its place at
    // the front of the list.
    const QString own = store_->writeServerFile(QJsonObject{{"serverName", "Own"}});
    store_->saveServerList({own});
    // Wrapped base64 of three links, an unsupported line, a broken link and a file path.
    const QByteArray links = (trojan(1, "Alpha") + "\n" + trojan(2, "Beta") + "\nhttp://198.51.100.9/x\n" +
                              "trojan://@t.example\n" + trojan(3, "Gamma") + "\nC://Windows/win.ini\n")
                                 .toUtf8();
    QByteArray wrapped = links.toBase64();
    // Each step is 60 characters plus the line break just inserted: breaks go in at 60, 121, 182
    // and so on. The size is read again each time because the text grows.
    for (int at = 60; at < wrapped.size(); at += 61)
        wrapped.insert(at, '\n');
    serve("alpha", wrapped, "upload=10; download=20; total=1000; expire=1893456000; Expire=5");
    QSignalSpy servers(manager_, &SubscriptionManager::serversChanged);
    QSignalSpy finished(manager_, &SubscriptionManager::fetchFinished);

    QCOMPARE(fetch(url("alpha")), Outcome::Imported);
    QCOMPARE(finished.first().at(2).toInt(), 3);
    QCOMPARE(finished.first().at(3).toInt(), 3); // http line, broken link, file path
    // Three servers are announced by a single signal.
    QCOMPARE(servers.size(), 1);

    const QJsonArray records = manager_->loadSubscriptions();
    QCOMPARE(records.size(), 1);
    const QJsonObject record = records.first().toObject();
    QCOMPARE(record.value("url").toString(), url("alpha"));
    QCOMPARE(record.value("name").toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(record.value("expire").toInteger(), 1893456000);
    QCOMPARE(record.value("total").toInteger(), 1000);
    const QStringList paths = record.value("serverPaths").toVariant().toStringList();
    QCOMPARE(paths.size(), 3);
    QStringList names;
    for (const QString& path : paths)
        names << ServerStore::configFromFile(path).value("serverName").toString();
    QCOMPARE(names, QStringList({"Alpha", "Beta", "Gamma"}));
    // The imported servers are appended behind the existing one, in the order of their links.
    QCOMPARE(settings_->value("serverList").toStringList(), QStringList{own} + paths);

    const QByteArray stored = readBytes(subscriptionsPath());
    // The file starts with a marker and not with JSON, and the token does not occur in it as plain
    // text although the address in the record contains it.
    QVERIFY(stored.startsWith("ORVO1"));
    QVERIFY(!stored.contains(kToken));

    const QList<QJsonObject> seen = events();
    QCOMPARE(seen.last().value("event").toString(), QStringLiteral("get"));
    QCOMPARE(seen.last().value("ua").toString(), QStringLiteral("ORVO/1.0"));
    QVERIFY(seen.last().value("path").toString().contains(kToken)); // the provider did get the token
    QCOMPARE(toasts_, QStringList({"Fetching subscription…", "Subscription imported: 3 servers"}));
    QCOMPARE(logs_, QStringList{"subscription 127.0.0.1: 3 servers (3 skipped)"});
}

void TestSubscriptionManager::refreshReplacesServersAndKeepsCurrent_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("expectedCurrent"); // index among the new servers

    // Beta comes back with the same address and name but in second place, so the current server
    // must move to index 1.
    QTest::newRow("the current server is still offered")
        << trojan(4, "Delta") + "\n" + trojan(2, "Beta") << 1;
    // With Beta no longer offered, the first of the new servers becomes the current one.
    QTest::newRow("the current server is gone") << trojan(4, "Delta") + "\n" + trojan(5, "Epsilon") << 0;
}

void TestSubscriptionManager::refreshReplacesServersAndKeepsCurrent()
{
    QFETCH(QString, body);
    QFETCH(int, expectedCurrent);
    const QString own = store_->writeServerFile(QJsonObject{{"serverName", "Own"}});
    store_->saveServerList({own});
    const QStringList old = importAlpha();
    // Beta, the second of the three, is the current server whose replacement is followed below.
    QCOMPARE(store_->setActiveServer(old.at(1)), ServerStore::Selection::Changed);
    serve("alpha", body.toUtf8());
    QSignalSpy replaced(manager_, &SubscriptionManager::currentServerReplaced);
    QSignalSpy done(manager_, &SubscriptionManager::fetchFinished);

    // Returns the number of fetches started, here one for the single record. The answer needs the
    // event loop, so it cannot come before the wait below.
    QCOMPARE(manager_->updateSubscriptions(), 1);
    QVERIFY(done.wait(45000));
    QCOMPARE(done.first().at(1).value<Outcome>(), Outcome::Imported);

    // Beta's old file goes too, even when Beta is still offered: a refresh writes new files and
    // does not reuse the old ones.
    for (const QString& path : old)
        QVERIFY(!QFile::exists(path));
    const QJsonObject record = manager_->loadSubscriptions().first().toObject();
    const QStringList fresh = record.value("serverPaths").toVariant().toStringList();
    QCOMPARE(fresh.size(), 2);
    QCOMPARE(record.value("expire").toInteger(), 0); // this answer had no usage header
    QCOMPARE(settings_->value("serverList").toStringList(), QStringList{own} + fresh);
    QCOMPARE(replaced.size(), 1);
    // The signal carries the old path and then the new one.
    QCOMPARE(replaced.first(), QVariantList({old.at(1), fresh.at(expectedCurrent)}));
    // The store's current path, the saved setting and the path of the configuration in use have to
    // move together. If one stayed behind, it would point to a deleted file.
    QCOMPARE(store_->currentPath(), fresh.at(expectedCurrent));
    QCOMPARE(settings_->value("lastConfig").toString(), fresh.at(expectedCurrent));
    QCOMPARE(store_->serverConfigPath(), fresh.at(expectedCurrent));
}

void TestSubscriptionManager::deleteRemovesServers()
{
    const QString own = store_->writeServerFile(QJsonObject{{"serverName", "Own"}});
    store_->saveServerList({own});
    const QStringList paths = importAlpha();
    // Deletion goes by the record's id, which the import made up and which is therefore read back
    // here.
    const QString id = manager_->loadSubscriptions().first().toObject().value("id").toString();
    QSignalSpy changed(manager_, &SubscriptionManager::subscriptionsChanged);

    QVERIFY(manager_->deleteSubscription(id));
    for (const QString& path : paths)
        QVERIFY(!QFile::exists(path));
    // Only the subscription's paths leave the list, and the server of the user's own keeps both
    // its entry and its file.
    QCOMPARE(settings_->value("serverList").toStringList(), QStringList{own});
    QVERIFY(QFile::exists(own));
    QVERIFY(manager_->loadSubscriptions().isEmpty());
    QCOMPARE(changed.size(), 1);
}

void TestSubscriptionManager::refusedUrlsAreNeverRequested_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("logged");
    // Host, port and path are those of a route that works over HTTPS, so the scheme is the only
    // reason to refuse it.
    const QString http = provider_.url("alpha", "http");
    QTest::newRow("http to the provider's port")
        << http << "security: subscription over plain HTTP — MITM server-injection risk: 127.0.0.1";
    // Schemes are compared without regard to case, so capitals must neither get past the check nor
    // change the log line.
    QTest::newRow("HTTP in capitals")
        << QString(http).replace("http:", "HTTP:")
        << "security: subscription over plain HTTP — MITM server-injection risk: "
           "127.0.0.1";
    // A file address has no host, so the log shows "?" in its place and does not fall back to the
    // address with its token.
    QTest::newRow("file") << QStringLiteral("file:///sub/alpha?token=%1").arg(kToken)
                          << "security: subscription refused, scheme \"file\" is not https: ?";
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/sub/alpha?token=%1").arg(kToken)
                         << "security: subscription refused, scheme \"ftp\" is not https: 127.0.0.1";
    // Without a scheme the whole text is parsed as a path, so both the scheme and the host are
    // empty in the log.
    QTest::newRow("no scheme") << QStringLiteral("127.0.0.1/sub/alpha?token=%1").arg(kToken)
                               << "security: subscription refused, scheme \"\" is not https: ?";
}

void TestSubscriptionManager::refusedUrlsAreNeverRequested()
{
    QFETCH(QString, address);
    QFETCH(QString, logged);
    // The route is really served, so that a request sent by mistake would succeed and appear among
    // the provider's events.
    serve("alpha", trojan(1, "Alpha").toUtf8());
    serve("barrier", trojan(2, "Beta").toUtf8());

    QCOMPARE(fetch(address), Outcome::Refused);
    QCOMPARE(manager_->fetchesInFlight(), 0);
    // The same toast appears for each refused scheme, while the log line tells plain HTTP from the
    // others.
    QCOMPARE(toasts_, QStringList{"Insecure HTTP subscription — a network attacker could inject servers. "
                                  "Prefer HTTPS."});
    QCOMPARE(logs_, QStringList{logged});
    QVERIFY(manager_->loadSubscriptions().isEmpty());
    // A request after it is the only one the provider ever sees.
    QCOMPARE(fetch(url("barrier")), Outcome::Imported);
    const QList<QJsonObject> seen = events();
    // One connection and one request, both for the barrier. Any earlier contact would stand before
    // them in the list.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).value("event").toString(), QStringLiteral("connect"));
    QVERIFY(seen.at(1).value("path").toString().startsWith("/sub/barrier"));
}

void TestSubscriptionManager::laterFetchKeepsEverything_data()
{
    // The word selects the changes made in the test below, so a new row needs a matching branch
    // there or the provider goes on answering as before.
    QTest::addColumn<QString>("change");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("toast");

    const QString failed = "Subscription fetch failed";
    QTest::newRow("untrusted certificate") << "trust nothing" << Outcome::FetchFailed << failed;
    QTest::newRow("not found") << "remove" << Outcome::FetchFailed << failed;
    QTest::newRow("too large, stated") << "large" << Outcome::FetchFailed << failed;
    QTest::newRow("too large, streamed") << "large without length" << Outcome::FetchFailed << failed;
    QTest::newRow("redirect to http") << "redirect" << Outcome::FetchFailed << failed;
    QTest::newRow("no links") << "text" << Outcome::NoServers << "No supported servers in subscription";
    QTest::newRow("only unsupported links")
        << "unsupported" << Outcome::NoServers << "No supported servers in subscription";
}

void TestSubscriptionManager::laterFetchKeepsEverything()
{
    QFETCH(QString, change);
    QFETCH(Outcome, outcome);
    QFETCH(QString, toast);
    const QStringList paths = importAlpha();
    // Compared byte for byte at the end, so even rewriting the records with equal content could be
    // noticed.
    const QByteArray before = readBytes(subscriptionsPath());
    const QStringList list = settings_->value("serverList").toStringList();
    // The provider takes a route's answer from files next to each other: this base name plus
    // .body, .nolength or .redirect.
    const QString base = provider_.routeFile("alpha");
    if (change == "trust nothing") {
        manager_->setNetworkAccessManager(new QNetworkAccessManager(manager_)); // no connection to reuse
        manager_->setTlsConfiguration(QSslConfiguration::defaultConfiguration());
    }
    if (change == "remove") QFile::remove(base + ".body");
    // Applies to both "large" rows. With .nolength the provider does not state the size, so the
    // limit has to act while the body is coming in.
    if (change.startsWith("large")) writeBytes(base + ".body", QByteArray(5 * 1024 * 1024, 'a'));
    if (change == "large without length") writeBytes(base + ".nolength", "");
    if (change == "redirect") writeBytes(base + ".redirect", provider_.url("alpha", "http").toUtf8());
    if (change == "text") writeBytes(base + ".body", "no links here\n");
    if (change == "unsupported") writeBytes(base + ".body", "http://198.51.100.9/a\ntrojan://@t.example\n");
    toasts_.clear();
    logs_.clear();

    QCOMPARE(fetch(url("alpha")), outcome);
    // Only the last toast is compared, because the one about the fetch having started comes before
    // it.
    QCOMPARE(toasts_.last(), toast);
    if (outcome == Outcome::FetchFailed) {
        QCOMPARE(logs_.size(), 1);
        // The cause after the host differs from row to row, so only the beginning is fixed.
        QVERIFY2(logs_.first().startsWith("subscription fetch failed: 127.0.0.1: "),
                 qPrintable(logs_.first()));
    }
    QCOMPARE(readBytes(subscriptionsPath()), before);
    QCOMPARE(settings_->value("serverList").toStringList(), list);
    for (const QString& path : paths)
        QVERIFY(QFile::exists(path));
    // The old files are known to exist, so an equal count means that the failed fetch left no new
    // file behind.
    QCOMPARE(QDir(ServerStore::serversDir()).entryList(QDir::Files).size(), paths.size());
}

void TestSubscriptionManager::recordsThatCannotBeSavedKeepOldServers()
{
    if (!inMountNamespace_) QSKIP("needs root for a mount namespace of its own");
    const QStringList paths = importAlpha();
    store_->setActiveServer(paths.at(0));
    const QStringList list = settings_->value("serverList").toStringList();
    const QByteArray records = readBytes(subscriptionsPath());
    serve("alpha", trojan(4, "Delta").toUtf8());
    // Bound onto itself, the file reads as before but cannot be replaced, also by root.
    QCOMPARE(run("mount", {"--bind", subscriptionsPath(), subscriptionsPath()}), 0);

    const Outcome outcome = fetch(url("alpha"));
    // The mount is undone before anything is compared: a failing comparison returns at once and
    // would leave the file mounted for the tests after this one.
    QCOMPARE(run("umount", {subscriptionsPath()}), 0);
    QCOMPARE(outcome, Outcome::SaveFailed);
    QCOMPARE(toasts_.last(), QStringLiteral("Cannot save the subscription"));
    for (const QString& path : paths)
        QVERIFY(QFile::exists(path));
    QCOMPARE(QDir(ServerStore::serversDir()).entryList(QDir::Files).size(), paths.size()); // new ones removed
    QCOMPARE(readBytes(subscriptionsPath()), records);
    QCOMPARE(settings_->value("serverList").toStringList(), list);
    // The current server may move only once the records are saved, so here it still is the old
    // one.
    QCOMPARE(store_->currentPath(), paths.at(0));
}

// A provider's 20 000 links: the first 5000 replace the subscription's old
// servers, the toast names the limit, nothing is left in staging, memory stays
// within tens of MB and the event loop is never held for long.
void TestSubscriptionManager::manyLinksAreCappedAtTheLimit()
{
    const QString own = store_->writeServerFile(QJsonObject{{"serverName", "Own"}});
    store_->saveServerList({own});
    const QStringList old = importAlpha();
    QStringList links;
    for (int i = 0; i < 20000; ++i)
        links << QStringLiteral("trojan://pw@198.51.100.%1:443?sni=s.example#N%2").arg(i % 250 + 1).arg(i);
    const QByteArray body = links.join("\n").toUtf8();
    // The body has to pass the size limit, or the fetch would fail before any links were counted.
    // A line is at most 52 bytes, so 20 000 of them stay below 1 040 000.
    QVERIFY(body.size() < SubscriptionManager::kMaxBodyBytes);
    serve("alpha", body);
    toasts_.clear();
    logs_.clear();
    // Reset after the test's own links and body have been built, so the growth measured is that of
    // the fetch.
    QVERIFY(OrvoTest::resetPeakResident());
    const qint64 before = OrvoTest::residentKib();
    OrvoTest::LoopWatch loop;
    QSignalSpy finished(manager_, &SubscriptionManager::fetchFinished);

    QCOMPARE(fetch(url("alpha")), Outcome::Imported);
    // Taken before the lists are read back, as those reads would add to the peak.
    const qint64 grown = OrvoTest::peakResidentKib() - before;
    // Qt's messages are kept for the token check: the figures go straight out.
    std::fprintf(stderr, "peak growth %lld KiB, longest event-loop gap %lld ms\n", grown,
                 loop.longestGapMs());
    QCOMPARE(finished.first().at(2).toInt(), ServerStaging::kMaxServers);
    QCOMPARE(toasts_, QStringList({"Fetching subscription…", "Subscription imported: 5000 servers",
                                   "Only the first 5000 servers were added"}));
    // 20 000 links less the 5000 taken leave 15 000.
    QCOMPARE(logs_.last(), QStringLiteral("subscription 127.0.0.1: 15000 more servers left out, over the "
                                          "limit of 5000"));
    const QStringList paths =
        manager_->loadSubscriptions().first().toObject().value("serverPaths").toVariant().toStringList();
    QCOMPARE(paths.size(), 5000);
    // Names count from N0, so N4999 at the end shows that the first 5000 were kept and in their
    // order.
    QCOMPARE(ServerStore::configFromFile(paths.last()).value("serverName").toString(),
             QStringLiteral("N4999"));
    QCOMPARE(settings_->value("serverList").toStringList(), QStringList{own} + paths);
    for (const QString& path : old)
        QVERIFY(!QFile::exists(path));
    // The 5000 servers of the subscription and the one that belongs to none.
    QCOMPARE(QDir(ServerStore::serversDir()).entryList(QDir::Files).size(), 5001);
    // The names begin with a dot, so without QDir::Hidden the list would be empty whether or not
    // folders were left.
    QVERIFY(QDir(ServerStore::serversDir())
                .entryList({".staging-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty());
    // The figures are in KiB, which makes the limit 64 MiB.
    QVERIFY2(grown < 64 * 1024, qPrintable(QString::number(grown)));

    // Refreshed: 5000 new servers replace the 5000 of the last fetch.
    OrvoTest::LoopWatch again;
    QCOMPARE(fetch(url("alpha")), Outcome::Imported);
    std::fprintf(stderr, "refresh: longest event-loop gap %lld ms\n", again.longestGapMs());
    const QStringList fresh =
        manager_->loadSubscriptions().first().toObject().value("serverPaths").toVariant().toStringList();
    QCOMPARE(fresh.size(), 5000);
    QCOMPARE(settings_->value("serverList").toStringList(), QStringList{own} + fresh);
    QCOMPARE(QDir(ServerStore::serversDir()).entryList(QDir::Files).size(), 5001);
    QVERIFY(!QFile::exists(paths.first()) && !QFile::exists(paths.last()));
    // The links are staged on a worker, so this thread kept turning; how long
    // its longest stall is belongs to bench-subscription-refresh, not here.
    QVERIFY(again.ticks() > 0);
    QVERIFY(loop.ticks() > 0);
}

// 500 servers replace 500: written on a worker while this thread keeps
// ticking, the catalogue changes once, with the current server already on
// its replacement, and the page hears how far the writing is.
void TestSubscriptionManager::refreshRunsOffTheGuiThread()
{
    const auto body = [](int generation) {
        QStringList links;
        for (int i = 0; i < 500; ++i)
            links << QStringLiteral("trojan://pw%1g%2@198.51.100.%3:443?sni=s.example#N%1")
                         .arg(i)
                         .arg(generation)
                         .arg(i % 250 + 1);
        return links.join("\n").toUtf8();
    };
    // Both generations have the same 500 addresses and names with different passwords, so each new
    // server can be matched to its old one.
    serve("many", body(1));
    QCOMPARE(fetch(url("many")), Outcome::Imported);
    const QStringList old =
        manager_->loadSubscriptions().first().toObject().value("serverPaths").toVariant().toStringList();
    QCOMPARE(old.size(), 500);
    QCOMPARE(store_->setActiveServer(old.at(7)), ServerStore::Selection::Changed);
    serve("many", body(2));

    ServerCatalog* catalog = store_->catalog();
    QList<ServerCatalog::Changes> changes;
    QStringList currentAtChange;
    // Notes the current server at the moment of the signal. Read after the fetch, it would not
    // show whether listeners had seen the new list with the old current server.
    connect(catalog, &ServerCatalog::changed, this, [&](ServerCatalog::Changes what) {
        changes << what;
        currentAtChange << store_->currentPath();
    });
    QList<QPair<int, int>> progress;
    bool held = false;
    bool writtenWhileHeld = false;
    bool recordedWhileHeld = false;
    const auto filesNow = [] { return QDir(ServerStore::serversDir()).entryList(QDir::Files).size(); };
    // True once the saved record names 500 servers without the first of the old ones, that is,
    // once it has been rewritten for the new generation.
    const auto recordedNow = [this, &old] {
        const QJsonArray records = manager_->loadSubscriptions();
        const QStringList named = records.first().toObject().value("serverPaths").toVariant().toStringList();
        return named.size() == 500 && !named.contains(old.first());
    };
    connect(manager_, &SubscriptionManager::stagingProgress, this, [&](const QString&, int done, int total) {
        progress << qMakePair(done, total);
        // Only the first progress signal holds the thread, and later ones are just noted.
        if (held) return;
        held = true;
        // This thread stands still here: the 500 new files beside the old
        // ones, and the record naming them, can only appear if a worker
        // writes them.
        QDeadlineTimer deadline(60000);
        // 500 old and 500 new files make 1000, as the old ones are still there at this point. The
        // deadline turns a worker that never writes into a failed check and not an endless wait.
        while ((filesNow() < 1000 || !recordedNow()) && !deadline.hasExpired())
            QThread::msleep(5);
        // Checked again because the loop may also have ended at the deadline.
        writtenWhileHeld = filesNow() >= 1000;
        recordedWhileHeld = recordedNow();
    });
    // Once the lists have switched, this thread stands still again: the
    // settings file with the new list of paths is written by a worker too.
    const QString settingsFile = settings_->fileName();
    bool listWrittenWhileHeld = false;
    // Waits in an event and not in the signal handler, so the code that emits serversChanged can
    // finish and hand over the settings write first.
    AheadOfQueue holdAfterSwitch([&] {
        const QString last =
            manager_->loadSubscriptions().first().toObject().value("serverPaths").toArray().last().toString();
        QDeadlineTimer deadline(60000);
        while (!readBytes(settingsFile).contains(last.toUtf8()) && !deadline.hasExpired())
            QThread::msleep(5);
        listWrittenWhileHeld = readBytes(settingsFile).contains(last.toUtf8());
    });
    connect(manager_, &SubscriptionManager::serversChanged, &holdAfterSwitch, &AheadOfQueue::post);
    QSignalSpy replaced(manager_, &SubscriptionManager::currentServerReplaced);

    QCOMPARE(fetch(url("many")), Outcome::Imported);
    const QStringList fresh =
        manager_->loadSubscriptions().first().toObject().value("serverPaths").toVariant().toStringList();
    QCOMPARE(fresh.size(), 500);
    // One signal with both flags: listeners do not see a state in which the list has changed and
    // the current server has not.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first(),
             ServerCatalog::Changes(ServerCatalog::ListChanged | ServerCatalog::CurrentChanged));
    QCOMPARE(currentAtChange.first(), fresh.at(7)); // same address and name
    QCOMPARE(replaced.size(), 1);
    QCOMPARE(replaced.first(), QVariantList({old.at(7), fresh.at(7)}));
    QCOMPARE(settings_->value("serverList").toStringList(), fresh);
    for (const QString& path : old)
        QVERIFY(!QFile::exists(path));
    QVERIFY(!progress.isEmpty());
    // The progress ends on the full count, so a display that follows it does not stop short.
    QCOMPARE(progress.last(), qMakePair(500, 500));
    // The new profiles are cached as written: listing them unseals nothing.
    const int unsealed = catalog->unsealCount();
    for (int i = 0; i < fresh.size(); ++i)
        QCOMPARE(store_->profile(fresh.at(i)).value("serverName").toString(), QStringLiteral("N%1").arg(i));
    QCOMPARE(catalog->unsealCount(), unsealed);
    // Written on a worker (how long this thread stalls is the refresh
    // benchmark's figure, not a test's).
    QVERIFY(writtenWhileHeld);
    QVERIFY(recordedWhileHeld);
    QVERIFY(listWrittenWhileHeld);
}

void TestSubscriptionManager::crashMidRefreshLeavesOneWholeList_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<bool>("freshListed");
    // freshListed tells which generation the next start should find: the old one if the settings
    // were not written, the new one if they were.
    QTest::newRow("lists switched, settings not written") << "listed" << false;
    QTest::newRow("settings written, old files not removed") << "written" << true;
}

// Killed at either point of a refresh, the next start finds one whole list:
// the old one with the new files swept, or the new one with all its files.
void TestSubscriptionManager::crashMidRefreshLeavesOneWholeList()
{
    QFETCH(QString, stage);
    QFETCH(bool, freshListed);
    // The stage is part of the names, so the second row does not start from the settings of the
    // first.
    const QString settingsFile = root_.filePath(QStringLiteral("crash-%1.ini").arg(stage));
    const QString oldFile = root_.filePath(QStringLiteral("crash-%1.old").arg(stage));
    QProcess child;
    // Starts this same program again. main recognises the five arguments by count and by the first
    // word, and hands the rest to refreshUntil.
    child.start(QCoreApplication::applicationFilePath(), {"--refresh-until", settingsFile, stage, oldFile});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    QDeadlineTimer deadline(60000);
    // Ends at the first full line, at the deadline or when the child exits by itself. The
    // comparison below fails in the last two cases, since the stage was not announced.
    while (!said.contains('\n') && !deadline.hasExpired() && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        said += child.readAllStandardOutput();
    }
    QCOMPARE(said.trimmed(), stage.toUtf8());
    // On Unix this is SIGKILL: no destructor runs and no settings are flushed, as in a crash.
    child.kill();
    QVERIFY(child.waitForFinished());

    // The next start, as the window makes it: the list setting, then the sweep.
    QSettings after(settingsFile, QSettings::IniFormat);
    const QStringList listed = after.value("serverList").toStringList();
    // Gets the listed paths, which must be read first, because what the sweep may remove depends
    // on them.
    ServerStaging::sweep(listed);
    const QStringList old = QString::fromUtf8(readBytes(oldFile)).split('\n');
    QCOMPARE(old.size(), kCrashServers);
    QCOMPARE(listed.size(), kCrashServers);
    // The paths differ between generations even though the names do not, so comparing the lists
    // shows which one was saved.
    QCOMPARE(listed != old, freshListed);
    for (int i = 0; i < listed.size(); ++i) {
        const QJsonObject profile = ServerStore::configFromFile(listed.at(i));
        QCOMPARE(profile.value("serverName").toString(), QStringLiteral("N%1").arg(i));
        // The generation is in the password, for example pw7g1 before the refresh and pw7g2 after
        // it. This proves that the listed file has the content of the right one.
        QCOMPARE(profile.value("xrayPassword").toString(),
                 QStringLiteral("pw%1g%2").arg(i).arg(freshListed ? 2 : 1));
    }
    // No file of the refresh that did not reach the list is left behind.
    const QStringList files = QDir(ServerStore::serversDir()).entryList({"server-*.json"}, QDir::Files);
    // Checked for the old list alone: 40 files for 40 listed servers mean that the 40 new ones
    // were swept.
    if (!freshListed) QCOMPARE(files.size(), kCrashServers);
}

void TestSubscriptionManager::expiryWarnings_data()
{
    QTest::addColumn<QJsonValue>("expire");
    QTest::addColumn<QString>("warning");
    // Has to equal the time passed to expiryWarnings in the test below, as the rows are offsets
    // from it.
    const qint64 now = 1700000000;
    QTest::newRow("unknown") << QJsonValue(0) << QString();
    QTest::newRow("expired") << QJsonValue(now - 1) << "Subscription Home has expired";
    // Nothing is left, yet it has not expired: expired means strictly before now, and the days
    // shown do not go below 1.
    QTest::newRow("ends this second") << QJsonValue(now) << "Subscription Home expires in 1 days";
    QTest::newRow("one hour left") << QJsonValue(now + 3600) << "Subscription Home expires in 1 days";
    // Days are rounded up: 216000 / 86400 is 2.5, shown as 3.
    QTest::newRow("2.5 days left") << QJsonValue(now + 216000) << "Subscription Home expires in 3 days";
    // 259200 / 86400 is exactly 3, and from there on no warning is given. A warning of "3 days"
    // therefore means more than two but less than three.
    QTest::newRow("3 days left") << QJsonValue(now + 259200) << QString();
    QTest::newRow("numeric text") << QJsonValue("1700003600") << "Subscription Home expires in 1 days";
    QTest::newRow("not a number") << QJsonValue("soon") << QString();
}

void TestSubscriptionManager::expiryWarnings()
{
    QFETCH(QJsonValue, expire);
    QFETCH(QString, warning);
    QString error;
    // The record is saved directly, without a fetch. The manager already exists by now, so it has
    // to read the file when it is asked.
    QVERIFY(saveSubscriptions({QJsonObject{{"id", "1"}, {"name", "Home"}, {"expire", expire}}}, &error));
    const QStringList expected = warning.isEmpty() ? QStringList() : QStringList{warning};
    QCOMPARE(manager_->expiryWarnings(1700000000), expected);
}

void TestSubscriptionManager::timerRefreshesOnlyWhenSwitchedOn()
{
    serve("alpha", trojan(1, "Alpha").toUtf8());
    QString error;
    // One address that can be fetched and one that is refused for its scheme, so that a single
    // refresh meets both.
    QVERIFY(saveSubscriptions({QJsonObject{{"id", "1"}, {"url", url("alpha")}, {"name", "A"}},
                               QJsonObject{{"id", "2"}, {"url", "http://198.51.100.9/s"}, {"name", "B"}}},
                              &error));
    QSignalSpy started(manager_, &SubscriptionManager::fetchStarted);
    // The setting is absent in the fresh settings file, which counts as switched off.
    manager_->onSubscriptionTimer();
    QCOMPARE(started.size(), 0);
    QVERIFY(toasts_.isEmpty());

    // Changed under the running manager, which must look at the setting on each timer call.
    settings_->setValue("subscriptionAutoUpdate", true);
    QSignalSpy done(manager_, &SubscriptionManager::fetchFinished);
    manager_->onSubscriptionTimer();
    QCOMPARE(started.size(), 1); // the http one is refused, the other goes on
    QVERIFY(manager_->isFetching(url("alpha")));
    // Two answers for one start: the refused subscription reports fetchFinished as well, although
    // fetchStarted was not emitted for it.
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 45000);
    QCOMPARE(manager_->fetchesInFlight(), 0);
    QCOMPARE(manager_->loadSubscriptions().size(), 2); // the refused one stays listed
    QCOMPARE(manager_->loadSubscriptions().first().toObject().value("serverPaths").toArray().size(), 1);
}

// Runs the tests, or acts as the crash test's child when started with --refresh-until. The child
// returns before any test object is made, so it starts no provider and prints only its stage.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--refresh-until") == 0) {
        // Must match the names in initTestCase, or the child would write its server files where
        // the parent does not look.
        QCoreApplication::setOrganizationName("ORVO");
        QCoreApplication::setApplicationName("orvo-gui");
        return refreshUntil(argv[2], argv[3], argv[4]);
    }
    TestSubscriptionManager test;
    // Lets QFINDTESTDATA find the provider's script relative to this source file. QTEST_MAIN would
    // do it, but this main is written by hand.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test-subscription-manager.moc"
