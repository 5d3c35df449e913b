// The update check and download against a loopback HTTPS server (Python's
// http.server behind TLS) whose certificate comes from a test CA made here;
// only the checker's own TLS settings trust that CA. Runs in a private network
// namespace (root), and skips without one. The server: update-test-server.h.
#include "gui/base/settings-keys.h"
#include "gui/base/text-translation.h"
#include "gui/shell/update-checker.h"
#include "platform/user-temp-dir.h"
#include "tests/gui/shell/update-test-server.h"
#include "tests/support/memory-peak.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// True only if all bytes were accepted; a short write counts as a failure. An existing file is
// replaced.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// toHex gives lower-case digits; the upper-case digest row converts them itself.
QString sha256Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Counts what the checker asks for, before anything reaches the wire.
class CountingManager : public QNetworkAccessManager
{
public:
    QStringList urls;

protected:
    // Requests of the network manager pass through this virtual method, so an address is recorded
    // even if the connection is later refused or the TLS handshake fails. The server's own log
    // shows only requests that reached it, which is why tests compare both.
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        urls << request.url().toString();
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// One checker with spies on everything it says.
struct Rig
{
    // Members are built in the order of their declaration, not of this list, so checker exists
    // before the spies attach to it. A null tls leaves the checker's own TLS settings in place,
    // without the test CA.
    explicit Rig(const QSslConfiguration* tls)
        : toasts(&checker, &UpdateChecker::toast), offers(&checker, &UpdateChecker::updateAvailable),
          quits(&checker, &UpdateChecker::quitRequested),
          progress(&checker, &UpdateChecker::downloadProgress),
          finished(&checker, &UpdateChecker::downloadFinished)
    {
        checker.setNetworkManager(&manager);
        if (tls) checker.setSslConfiguration(*tls);
        checker.logSink = [this](const QString& line) { logs << line; };
    }
    // The first argument of each toast signal, in the order they were sent, so tests can compare
    // the whole sequence and not just the presence of one text.
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const QList<QVariant>& toast : toasts)
            texts << toast.at(0).toString();
        return texts;
    }
    bool hasToast(const QString& text) const { return toastTexts().contains(text); }

    // Declared before checker so that it is destroyed after it: the checker holds a pointer to
    // this manager.
    CountingManager manager;
    UpdateChecker checker;
    QStringList logs;
    QSignalSpy toasts;
    QSignalSpy offers;
    QSignalSpy quits;
    QSignalSpy progress;
    QSignalSpy finished;
};

// These must match the English interface texts exactly; init() sets uiRussian to 0 for that
// reason.
const QString kChecking = QStringLiteral("Checking for updates…");
const QString kLatest = QStringLiteral("You have the latest version of ORVO VPN");
const QString kCheckFailed = QStringLiteral("Update check failed — try again later");
const QString kIntegrity = QStringLiteral("Update failed integrity check — discarded");

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void answer_data();
    void answer();
    void fallbackOnce();
    void customAddressHasNoFallback();
    void untrustedCertificate();
    void plainHttpMakesNoRequest();
    void plainHttpDownloadIsNoOffer();
    void matchingDigestStartsInstaller_data();
    void matchingDigestStartsInstaller();
    void badDigestRunsNothing_data();
    void badDigestRunsNothing();
    void installerThatDoesNotStart();
    void startupCheckFollowsTheSetting();
    void endlessManifestIsCut_data();
    void endlessManifestIsCut();
    void endlessInstallerIsCut_data();
    void endlessInstallerIsCut();

private:
    QString url(const QString& name) const { return server.url(name); }
    // A failing QVERIFY marks the test as failed but returns only from this helper, so the calling
    // test goes on to its next line.
    void serve(const QString& name, const QByteArray& data) { QVERIFY(server.serve(name, data)); }
    void serveManifest(const QString& version, const QString& download, const QString& digest)
    {
        QVERIFY(server.serveManifest(version, download, digest));
    }
    QStringList serverLog() const { return server.requests(); }
    QStringList savedInstallers() const;

    QTemporaryDir root;
    UpdateTestServer server;
    QSslConfiguration tls;
    QString skipReason;
};

// The order matters: user folders and application names come first, so that a default QSettings
// opens a file inside root, and the network namespace is entered before the server starts, so that
// the server listens on the loopback the checker will use. A skip here skips all cases.
void TestUpdateCheck::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateUserFolders(root);
    QCoreApplication::setOrganizationName(QString::fromLatin1(OrvoSettings::kOrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(OrvoSettings::kApplicationName));
    if (!OrvoTest::enterPrivateNetworkNamespace(&skipReason)) QSKIP(qPrintable(skipReason));
    QString why;
    QVERIFY2(server.start(&why), qPrintable(why));
    tls = server.tls();
}

// Settings, server log, marker and saved installers outlive a case, so they are cleared before
// each one and every data row. Without this a marker from an earlier row would look like an
// installer that ran.
void TestUpdateCheck::init()
{
    uiRussian = 0;
    QSettings().clear();
    server.clearRequests();
    QFile::remove(root.filePath(QStringLiteral("marker")));
    for (const QString& saved : savedInstallers())
        QFile::remove(saved);
}

QStringList TestUpdateCheck::savedInstallers() const
{
    const QString folder = OrvoPlatform::userTempDir();
    QStringList paths;
    // The pattern covers both the fixed name ORVO-Update.exe, which a test plants itself, and the
    // checker's fresh names that begin with ORVO-Update-.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("ORVO-Update*")}, QDir::Files))
        paths << folder + QLatin1Char('/') + name;
    return paths;
}

void TestUpdateCheck::answer_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QStringList>("toasts");
    // Version parts have to be compared as numbers: as text, 0.10.0 would sort before 0.8 and
    // never be offered. The rows with two and four parts check that a different number of parts
    // alone does not make a version newer.
    QTest::newRow("0.10.0 is newer") << "0.10.0" << false << true << QStringList{kChecking};
    QTest::newRow("0.10.0, silent: only the offer") << "0.10.0" << true << true << QStringList{};
    QTest::newRow("0.8 is not newer") << "0.8" << false << false << QStringList{kChecking, kLatest};
    QTest::newRow("0.8.0.0 is not newer") << "0.8.0.0" << false << false << QStringList{kChecking, kLatest};
    QTest::newRow("0.8.0.0, silent: nothing") << "0.8.0.0" << true << false << QStringList{};
    QTest::newRow("0.9.0-beta is newer") << "0.9.0-beta" << false << true << QStringList{kChecking};
}

// The answer to a check of the built-in endpoint: one GET of /update.json with
// User-Agent ORVO/1.0; a newer version offers the platform entry's download.
void TestUpdateCheck::answer()
{
    QFETCH(QString, version);
    QFETCH(bool, silent);
    QFETCH(bool, offered);
    QFETCH(QStringList, toasts);
    // The digest "ab" matches no file. It only has to come back unchanged in the offer, since
    // nothing is downloaded here.
    serveManifest(version, url(QStringLiteral("installer")), QStringLiteral("ab"));
    Rig rig(&tls);
    rig.checker.setEndpoints(url(QStringLiteral("update.json")), url(QStringLiteral("mirror.json")));
    rig.checker.checkForUpdates(silent);
    if (offered) {
        // wait() sees only signals sent while it runs, which works because the reply arrives
        // through the event loop after checkForUpdates has returned.
        QVERIFY(rig.offers.wait(20000));
        const auto offer = rig.offers.at(0).at(0).value<UpdateOffer>();
        QCOMPARE(offer.manifest.version, version);
        QCOMPARE(offer.manifest.url, url(QStringLiteral("installer")));
        QCOMPARE(offer.manifest.sha256, QStringLiteral("ab"));
        QCOMPARE(offer.title(), QStringLiteral("Update available: ") + version);
    } else if (!silent) {
        QTRY_VERIFY_WITH_TIMEOUT(rig.hasToast(kLatest), 20000);
    } else {
        // This outcome gives neither a toast nor an offer to wait for. Replies are children of the
        // manager, so one request in the server's log and no reply left means that the answer has
        // been dealt with.
        QTRY_VERIFY_WITH_TIMEOUT(
            serverLog().size() == 1 && rig.manager.findChildren<QNetworkReply*>().isEmpty(), 20000);
    }
    QCOMPARE(rig.toastTexts(), toasts);
    QCOMPARE(rig.offers.size(), offered ? 1 : 0);
    // Comparing the whole log also proves that the mirror was not asked after a good answer.
    QCOMPARE(serverLog(), QStringList{"/update.json ORVO/1.0"});
}

// The primary endpoint fails: logged, then the fallback once; the progress
// toast shows per request, the result once.
void TestUpdateCheck::fallbackOnce()
{
    serveManifest(QStringLiteral("0.10.0"), url(QStringLiteral("installer")), QStringLiteral("ab"));
    QVERIFY(server.serveManifest(QStringLiteral("0.10.0"), url(QStringLiteral("installer")),
                                 QStringLiteral("ab"), QStringLiteral("n"), QStringLiteral("mirror.json")));
    Rig rig(&tls);
    // Nothing of the test listens on port 1, so the connection fails without reaching the server.
    const QString dead = QStringLiteral("https://127.0.0.1:1/update.json");
    rig.checker.setEndpoints(dead, url(QStringLiteral("mirror.json")));
    rig.checker.checkForUpdates(false);
    QVERIFY(rig.offers.wait(20000));
    QCOMPARE(rig.manager.urls, (QStringList{dead, url(QStringLiteral("mirror.json"))}));
    QCOMPARE(rig.toastTexts(), (QStringList{kChecking, kChecking}));
    // One line for the dead primary; the fallback succeeds and logs nothing.
    QCOMPARE(rig.logs.size(), 1);
    QVERIFY2(rig.logs[0].startsWith(QStringLiteral("update check failed: ")), qPrintable(rig.logs[0]));
}

// A failing `updateUrl` of the user's own is never replaced by the fallback;
// a failing fallback is not tried twice.
void TestUpdateCheck::customAddressHasNoFallback()
{
    Rig rig(&tls);
    rig.checker.setEndpoints(url(QStringLiteral("missing-primary.json")),
                             url(QStringLiteral("missing-mirror.json")));
    // The setting takes the place of the endpoints set above, so neither of them may appear in the
    // list of requests.
    QSettings().setValue(QStringLiteral("updateUrl"), url(QStringLiteral("missing-own.json")));
    rig.checker.checkForUpdates(false);
    QTRY_VERIFY_WITH_TIMEOUT(rig.hasToast(kCheckFailed), 20000);
    QCOMPARE(rig.manager.urls, QStringList{url(QStringLiteral("missing-own.json"))});

    Rig both(&tls);
    both.checker.setEndpoints(url(QStringLiteral("missing-primary.json")),
                              url(QStringLiteral("missing-mirror.json")));
    QSettings().remove(QStringLiteral("updateUrl"));
    both.checker.checkForUpdates(true);
    // A silent check shows no toast, so its end is recognised by the log: one line for the primary
    // and one for the fallback.
    QTRY_VERIFY_WITH_TIMEOUT(both.logs.size() == 2, 20000);
    QCOMPARE(both.manager.urls.size(), 2);
    QVERIFY(both.toasts.isEmpty()); // silent: failures are only logged
}

// Without the test CA the server's certificate is refused.
void TestUpdateCheck::untrustedCertificate()
{
    serveManifest(QStringLiteral("0.10.0"), url(QStringLiteral("installer")), QStringLiteral("ab"));
    Rig rig(nullptr);
    // With an address of the user's own there is no fallback, so a single refused handshake ends
    // the check.
    QSettings().setValue(QStringLiteral("updateUrl"), url(QStringLiteral("update.json")));
    rig.checker.checkForUpdates(false);
    QTRY_VERIFY_WITH_TIMEOUT(rig.hasToast(kCheckFailed), 20000);
    QCOMPARE(rig.offers.size(), 0);
    // The handshake fails before any HTTP request is sent, so the server has nothing to log,
    // although the checker did try.
    QVERIFY(serverLog().isEmpty());
}

void TestUpdateCheck::plainHttpMakesNoRequest()
{
    Rig rig(&tls);
    const QString plain =
        url(QStringLiteral("update.json")).replace(QStringLiteral("https:"), QStringLiteral("http:"));
    QSettings().setValue(QStringLiteral("updateUrl"), plain);
    rig.checker.checkForUpdates(false);
    // Checked straight after the call, without running the event loop: the refusal has to happen
    // before a request is created, not when a reply comes in.
    QVERIFY(rig.manager.urls.isEmpty());
    QCOMPARE(rig.logs, QStringList{"update check refused: " + plain + " is not an https address"});
    QCOMPARE(rig.toastTexts(), QStringList{kCheckFailed});

    // Downloading has its own address check, so it refuses even when called directly, without a
    // manifest.
    rig.checker.downloadUpdate(plain, QStringLiteral("ab"));
    QVERIFY(rig.manager.urls.isEmpty());
    QCOMPARE(rig.logs.last(), "update download refused: " + plain + " is not an https address");
    QCOMPARE(rig.toastTexts().last(), QStringLiteral("Update download failed"));
    // Comparing the whole list requires exactly one downloadFinished signal, carrying false; a
    // second signal would fail as well.
    QCOMPARE(rig.finished, QList<QList<QVariant>>{{false}});
}

// A manifest offering a plain-http download offers nothing.
void TestUpdateCheck::plainHttpDownloadIsNoOffer()
{
    const QString plain =
        url(QStringLiteral("installer")).replace(QStringLiteral("https:"), QStringLiteral("http:"));
    serveManifest(QStringLiteral("0.10.0"), plain, QStringLiteral("ab"));
    Rig rig(&tls);
    QSettings().setValue(QStringLiteral("updateUrl"), url(QStringLiteral("update.json")));
    rig.checker.checkForUpdates(false);
    QTRY_VERIFY_WITH_TIMEOUT(rig.hasToast(kCheckFailed), 20000);
    QCOMPARE(rig.offers.size(), 0);
    // Only the manifest was fetched: the plain address in it was not requested.
    QCOMPARE(rig.manager.urls.size(), 1);
    QVERIFY(rig.logs.last().contains(QStringLiteral("is not https")));
}

void TestUpdateCheck::matchingDigestStartsInstaller_data()
{
    QTest::addColumn<bool>("upperCase");
    QTest::newRow("lower-case digest") << false;
    QTest::newRow("upper-case digest") << true;
}

// Offer taken: the stub installer is saved under a fresh name in the private
// folder, executable by its owner only, started (it leaves a marker), and the
// interface is asked to quit.
void TestUpdateCheck::matchingDigestStartsInstaller()
{
    QFETCH(bool, upperCase);
    const QString marker = root.filePath(QStringLiteral("marker"));
    // A shell script the system can run directly. The marker it writes is the proof that it really
    // started.
    const QByteArray installer = "#!/bin/sh\necho started > '" + marker.toUtf8() + "'\n";
    serve(QStringLiteral("installer"), installer);
    // The digest must match whatever the case of its hex digits, since a manifest may spell it
    // either way.
    const QString digest = upperCase ? sha256Hex(installer).toUpper() : sha256Hex(installer);
    serveManifest(QStringLiteral("0.10.0"), url(QStringLiteral("installer")), digest);
    // A file already at the fixed name must be neither overwritten nor counted as the download;
    // its content is read again at the end.
    QVERIFY(writeFile(OrvoPlatform::userTempDir() + "/ORVO-Update.exe", "someone else's"));

    Rig rig(&tls);
    QSettings().setValue(QStringLiteral("updateUrl"), url(QStringLiteral("update.json")));
    rig.checker.checkForUpdates(true);
    QVERIFY(rig.offers.wait(20000));
    const auto offer = rig.offers.at(0).at(0).value<UpdateOffer>();
    // Address and digest are both taken from the offer, so this also checks that the offer carries
    // what the download needs.
    rig.checker.downloadUpdate(offer.manifest.url, offer.manifest.sha256);
    QVERIFY2(rig.quits.wait(20000), qPrintable(rig.logs.join('\n')));
    // The installer is a separate process and may write its marker only after the quit signal,
    // hence the retry.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    QCOMPARE(rig.logs.last(), QStringLiteral("update downloaded, launching installer"));
    QCOMPARE(serverLog(), (QStringList{"/update.json ORVO/1.0", "/installer ORVO/1.0"}));
    QVERIFY(!rig.progress.isEmpty());
    // The first argument counts the bytes received, so the last report has to equal the full size.
    QCOMPARE(rig.progress.last().at(0).toLongLong(), installer.size());
    QCOMPARE(rig.finished, QList<QList<QVariant>>{{true}});

    QStringList saved = savedInstallers();
    saved.removeAll(OrvoPlatform::userTempDir() + "/ORVO-Update.exe");
    // After a successful start the file stays on disk, unlike in the failing cases, because the
    // installer runs from it.
    QCOMPARE(saved.size(), 1);
    QVERIFY2(QFileInfo(saved[0]).fileName().startsWith(QStringLiteral("ORVO-Update-")), qPrintable(saved[0]));
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Qt also reports the current user's rights in the 0x0700 bits. The mask drops those and keeps
    // owner, group and other, so read, write and execute for the owner alone gives 0x7000.
    const int ownerGroupOther = 0x7077;
    QCOMPARE(QFileInfo(saved[0]).permissions() & ownerGroupOther, ownerOnly);
    QCOMPARE(QFileInfo(OrvoPlatform::userTempDir()).permissions() & ownerGroupOther, ownerOnly);
    QFile existing(OrvoPlatform::userTempDir() + "/ORVO-Update.exe");
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("someone else's"));
}

void TestUpdateCheck::badDigestRunsNothing_data()
{
    QTest::addColumn<bool>("empty");
    QTest::newRow("mismatch") << false;
    QTest::newRow("empty digest") << true;
}

void TestUpdateCheck::badDigestRunsNothing()
{
    QFETCH(bool, empty);
    const QString marker = root.filePath(QStringLiteral("marker"));
    const QByteArray installer = "#!/bin/sh\necho started > '" + marker.toUtf8() + "'\n";
    serve(QStringLiteral("installer"), installer);
    Rig rig(&tls);
    rig.checker.downloadUpdate(url(QStringLiteral("installer")),
                               empty ? QString() : sha256Hex(installer + "tampered"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.hasToast(kIntegrity), 20000);
    QCOMPARE(rig.logs, QStringList{"update sha256 mismatch"});
    QCOMPARE(rig.quits.size(), 0);
    QCOMPARE(rig.finished, QList<QList<QVariant>>{{false}});
    // The rejected download is deleted, not just left unstarted.
    QVERIFY(savedInstallers().isEmpty());
    QVERIFY(!QFile::exists(marker));
}

// A file that cannot be run: said so, the interface keeps running, nothing left behind.
void TestUpdateCheck::installerThatDoesNotStart()
{
    // The bytes have neither a script line nor a program header, so the system cannot execute
    // them. The digest passed below is correct, so the failure can only come from the start.
    const QByteArray installer("\x01\x02 not a program");
    serve(QStringLiteral("installer"), installer);
    Rig rig(&tls);
    rig.checker.downloadUpdate(url(QStringLiteral("installer")), sha256Hex(installer));
    QTRY_VERIFY_WITH_TIMEOUT(rig.hasToast(QStringLiteral("The update installer did not start")), 20000);
    QCOMPARE(rig.quits.size(), 0);
    QCOMPARE(rig.finished, QList<QList<QVariant>>{{false}});
    QVERIFY2(rig.logs.last().startsWith(QStringLiteral("update installer did not start: ")),
             qPrintable(rig.logs.join('\n')));
    QVERIFY(savedInstallers().isEmpty());
}

void TestUpdateCheck::startupCheckFollowsTheSetting()
{
    serveManifest(QStringLiteral("0.10.0"), url(QStringLiteral("installer")), QStringLiteral("ab"));
    QSettings().setValue(QStringLiteral("updateUrl"), url(QStringLiteral("update.json")));
    Rig off(&tls);
    off.checker.startupCheck();
    // With cleared settings the startup check is off, so a missing updateCheck counts as false and
    // no request is made.
    QVERIFY(off.manager.urls.isEmpty());
    QSettings().setValue(QStringLiteral("updateCheck"), true);
    Rig on(&tls);
    on.checker.startupCheck();
    QVERIFY(on.offers.wait(20000));
    // The startup check is silent: the user sees the offer but no progress toast.
    QVERIFY(on.toasts.isEmpty());
}

void TestUpdateCheck::endlessManifestIsCut_data()
{
    QTest::addColumn<QByteArray>("statedLength");
    QTest::newRow("no length, never ends") << QByteArray();
    QTest::newRow("states 1.5 GiB") << QByteArray("1610612736");
    // 1 MiB is 1048576 bytes, so this states the smallest length above the limit. The 1.5 GiB row
    // states 1610612736, far beyond it.
    QTest::newRow("states 1 MiB, sends more") << QByteArray("1048577");
}

// A manifest that never ends: the reply is aborted once it passes 1 MiB (or
// states more), the check fails as any failed check does, memory stays flat and
// the event loop keeps running all along.
void TestUpdateCheck::endlessManifestIsCut()
{
    QFETCH(QByteArray, statedLength);
    QVERIFY(server.serveEndless(QStringLiteral("endless.json"), statedLength));
    Rig rig(&tls);
    QSettings().setValue(QStringLiteral("updateUrl"), url(QStringLiteral("endless.json")));
    // The peak is reset and the baseline taken after the server and the rig are set up, so the
    // growth measured below belongs to the check and not to earlier cases.
    QVERIFY(OrvoTest::resetPeakResident());
    const qint64 before = OrvoTest::residentKib();
    OrvoTest::LoopWatch loop;
    rig.checker.checkForUpdates(false);
    QTRY_VERIFY_WITH_TIMEOUT(rig.hasToast(kCheckFailed), 30000);
    const qint64 grown = OrvoTest::peakResidentKib() - before;
    qInfo("peak growth %lld KiB, longest event-loop gap %lld ms", grown, loop.longestGapMs());
    // Both sides are in KiB, so the bound is 32 MiB. It leaves room for TLS and buffers but not
    // for a reply that keeps piling up in memory.
    QVERIFY2(grown < 32 * 1024, qPrintable(QString::number(grown)));
    QVERIFY2(loop.longestGapMs() < 1000, qPrintable(QString::number(loop.longestGapMs())));
    // The same line is expected whether the limit was passed by the stated length or by the bytes
    // received.
    QCOMPARE(rig.logs, QStringList{"update check failed: the manifest is larger than 1048576 bytes"});
    QCOMPARE(rig.offers.size(), 0);
    // Retried because a reply may be deleted later from the event loop; an aborted one must not
    // stay with the manager.
    QTRY_VERIFY(rig.manager.findChildren<QNetworkReply*>().isEmpty());
}

void TestUpdateCheck::endlessInstallerIsCut_data()
{
    QTest::addColumn<QByteArray>("statedLength");
    QTest::newRow("no length, never ends") << QByteArray();
    // 4294967296 is 2 to the power of 32, so a length cut down to 32 bits would read as 0 and slip
    // under the limit.
    QTest::newRow("states 4 GiB") << QByteArray("4294967296");
}

// An installer that never ends: streamed into its file up to the limit (64 MiB
// here), then aborted; memory does not grow with it, nothing is left on disk,
// nothing runs and the interface stays.
void TestUpdateCheck::endlessInstallerIsCut()
{
    QFETCH(QByteArray, statedLength);
    constexpr qint64 kLimit = 64 * 1024 * 1024;
    // The test lowers the limit for its own checker, so the built-in 512 MiB is checked here
    // separately.
    QCOMPARE(UpdateChecker::kMaxInstallerBytes, 512LL * 1024 * 1024);
    QVERIFY(server.serveEndless(QStringLiteral("endless-installer"), statedLength));
    Rig rig(&tls);
    rig.checker.setInstallerLimit(kLimit);
    QVERIFY(OrvoTest::resetPeakResident());
    const qint64 before = OrvoTest::residentKib();
    OrvoTest::LoopWatch loop;
    // The digest is never reached: the log line expected below names the size, not a sha256
    // mismatch.
    rig.checker.downloadUpdate(url(QStringLiteral("endless-installer")), QStringLiteral("ab"));
    QVERIFY(rig.finished.wait(60000));
    const qint64 grown = OrvoTest::peakResidentKib() - before;
    qInfo("peak growth %lld KiB, longest event-loop gap %lld ms", grown, loop.longestGapMs());
    QCOMPARE(rig.finished, QList<QList<QVariant>>{{false}});
    // 67108864 is kLimit, 64 * 1024 * 1024, so the message reports the limit set on this checker
    // and not the built-in one.
    QCOMPARE(rig.logs, QStringList{"update download failed: the installer is larger than 67108864 bytes"});
    QCOMPARE(rig.toastTexts().last(), QStringLiteral("Update download failed"));
    // 32 MiB is half of what the endless row may receive, so holding the whole download in memory
    // would break this bound.
    QVERIFY2(grown < 32 * 1024, qPrintable(QString::number(grown)));
    QVERIFY2(loop.longestGapMs() < 1000, qPrintable(QString::number(loop.longestGapMs())));
    // A stated 4 GiB can be refused from the headers alone, so only the row without a length has
    // to show progress. The last report may lie below the limit, so more than half of it, 32 MiB,
    // is enough.
    if (statedLength.isEmpty()) {
        QVERIFY(!rig.progress.isEmpty()); // it did stream before the cut
        QVERIFY(rig.progress.last().at(0).toLongLong() > kLimit / 2);
    }
    QCOMPARE(rig.quits.size(), 0);
    // The partly written file must go as well; the retry allows for its removal shortly after
    // downloadFinished.
    QTRY_VERIFY(savedInstallers().isEmpty());
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "test-update-check.moc"
