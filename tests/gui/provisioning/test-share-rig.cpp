// Sharing against the loopback sshd and our real orvo-server: an id in use is
// retried under the next id, the record and its sealed file are stored, the
// shared link reads back through our importer, and revocation removes exactly
// that user. Privileged: needs root for sshd and the namespaces; skips otherwise.
#include "gui/profiles/import-pipeline.h"
#include "gui/profiles/server-store.h"
#include "gui/provisioning/install-merge.h"
#include "gui/provisioning/management-ssh.h"
#include "gui/provisioning/qr-code.h"
#include "gui/provisioning/share-client-store.h"
#include "gui/provisioning/share-session.h"
#include "tests/gui/provisioning/qr-decode.h"
#include "tests/gui/provisioning/rig-fixture.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using OrvoTest::kRigPassword;
using OrvoTest::SshRig;

class TestShareRig : public QObject
{
    Q_OBJECT

    OrvoTest::RigFixture fx;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<ServerStore> servers;
    std::unique_ptr<ShareClientStore> clients;
    std::unique_ptr<ManagementSsh> ssh;
    std::unique_ptr<ShareSession> session;
    QString serverFile;
    QString setupResult;

    QString peerDir(const QString& id) const
    {
        return fx.rig->optDir() + QStringLiteral("/vpnbox/orvo/awg/peers/") + id;
    }
    int run(const QString& command);

private slots:
    void initTestCase();
    void cleanupTestCase();
    void idInUseIsRetriedThenRevoked();
};

void TestShareRig::initTestCase()
{
    fx.setUp();
    if (!fx.rig) QSKIP(qPrintable(fx.skipReason));
    settings = std::make_unique<QSettings>();
    servers = std::make_unique<ServerStore>(settings.get());
    clients = std::make_unique<ShareClientStore>(settings.get());

    // A first set-up puts orvo-server and the OWG plane on the server; its
    // result becomes the owner's server file, as the set-up page stores it.
    QJsonObject result;
    QVERIFY(fx.firstSetUp(&result));
    SetupRun setup{{}, {}, SshRig::kHost, SshRig::kPort, "root", kRigPassword};
    serverFile = servers->writeServerFile(mergeInstallResult({}, result, setup, 1));
    QVERIFY(!serverFile.isEmpty());
    servers->catalog()->follow(serverFile);

    ssh = std::make_unique<ManagementSsh>(servers.get());
    ssh->client = SshRunner::Client::Plink;
    ssh->hostKeyPrompt = [](const HostKeyQuestion&, std::function<void(bool)> answer) { answer(false); };
    session = std::make_unique<ShareSession>(
        servers.get(), clients.get(),
        [this](const QString& path, const QString& command, bool quiet, ManagementCallback done) {
            ssh->sshExecFor(path, command, quiet, std::move(done));
        });
}

void TestShareRig::cleanupTestCase()
{
    session.reset();
    ssh.reset();
    fx.rig.reset();
    OrvoProvisioning::setLogSink({});
}

int TestShareRig::run(const QString& command)
{
    int code = -100;
    ssh->sshExecFor(serverFile, command, false, [&code](const QString&, int c, const QString&) { code = c; });
    OrvoTest::waitFor([&] { return code != -100; }, 30000);
    return code;
}

void TestShareRig::idInUseIsRetriedThenRevoked()
{
    // Somebody already holds the id "anna" on the server.
    QCOMPARE(run("orvo-server awg peer add --id anna"), 0);
    fx.logLines.clear();

    QSignalSpy ready(session.get(), &ShareSession::contentReady);
    session->runShare(AppShareFormat, false, QString::fromUtf8("Анна"), "awg");
    QVERIFY(ready.wait(60000));
    QVERIFY(fx.logLines.contains("uni215: issue plane=awg id=anna attempt=0"));
    QVERIFY(fx.logLines.contains("uni215: issue plane=awg id=anna-2 attempt=1"));
    QVERIFY(QFileInfo::exists(peerDir("anna-2")));

    const QString name = QString::fromUtf8("Анна");
    const ShareClient record = clients->record(name);
    QCOMPARE(record.kind, QString("user"));
    QCOMPARE(record.id, QString("anna-2"));
    QCOMPARE(record.serverPath, serverFile);
    QFile sealed(ShareClientStore::shareClientFile(name));
    QVERIFY(sealed.open(QIODevice::ReadOnly));
    QVERIFY(sealed.readAll().startsWith("ORVO1"));
    QCOMPARE(sealed.permissions() & 0x0077, QFileDevice::Permissions());
    QJsonObject stored;
    QVERIFY(clients->knownShareClient(name, "awg", serverFile, stored));
    QFile serverKey(peerDir("anna-2") + "/private");
    QVERIFY(serverKey.open(QIODevice::ReadOnly));
    QCOMPARE(stored.value("privateKey").toString(), QString::fromLatin1(serverKey.readAll().trimmed()));

    // What the page shows: one QR code that reads back, and a link our importer
    // turns into the same profile, without the owner's SSH access.
    const ShareContent& content = session->content();
    QCOMPARE(content.qrParts.size(), 1);
    QCOMPARE(OrvoTest::decodeQr(renderQrImage(content.qrParts[0], 600)), content.qrParts);
    QJsonObject imported;
    QString error;
    QVERIFY2(parseConfig(content.configText, imported, error), qPrintable(error));
    QCOMPARE(imported, stored);
    for (const QString& key : imported.keys())
        QVERIFY2(!key.startsWith("ssh"), qPrintable(key));
    for (const QString& line : fx.logLines) {
        QVERIFY2(!line.contains(kRigPassword) && !line.contains(stored.value("privateKey").toString()),
                 qPrintable(line));
    }

    fx.logLines.clear();
    QSignalSpy toasts(session.get(), &ShareSession::toast);
    session->revokeShareUser(name);
    QTRY_VERIFY_WITH_TIMEOUT(toasts.size() == 2, 30000);
    QCOMPARE(toasts[1].at(0).toString(), QString("Access revoked"));
    QCOMPARE(fx.logLines.first(), QString("uni215: revoke plane=awg id=anna-2"));
    QVERIFY(!QFileInfo::exists(peerDir("anna-2")));
    QVERIFY(QFileInfo::exists(peerDir("anna")));
    QVERIFY(!clients->contains(name));
    QVERIFY(!QFileInfo::exists(ShareClientStore::shareClientFile(name)));
    QVERIFY(fx.runFolders().isEmpty());
}

QTEST_GUILESS_MAIN(TestShareRig)
#include "test-share-rig.moc"
