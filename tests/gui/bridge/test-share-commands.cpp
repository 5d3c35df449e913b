// The bridge's share commands over a real share session on a stored server
// file, with a scripted server: the format mapping, the getters before and
// after each kind of run, QR pictures (owner-only, readable back, never for
// full access, "" when they cannot be written), copying (no "Copied" for an
// empty text) and saving (owner-only, failure reported, cancel silent).
#include "gui/bridge/share-commands.h"
#include "gui/profiles/server-store.h"
#include "gui/provisioning/share-client-store.h"
#include "gui/provisioning/share-content.h"
#include "gui/provisioning/share-session.h"
#include "tests/gui/provisioning/qr-decode.h"
#include "tests/support/user-folders.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs the share commands on real stores and a real share session, with the server connection, the
// input fields, the save dialog and the toasts replaced by lambdas that read and write members of
// the test class. A command takes the current profile and the typed name through its ports, the
// session turns them into content, and the getters read that content back. Server commands are
// recorded but not answered, so a run that needs a separate user stays busy, while preparing,
// copying and full access finish within the call. Toasts of the session and of the commands land
// in one list, so its size covers both.
struct Toast
{
    QString text;
    bool error = false;
};

// Carries both AWG and Xray settings, hence the two protocols that shareProtos() is expected to
// list. The OWNER- values are easy to find in a shared text. Without the flag the password key is
// absent, not empty.
QJsonObject serverProfile(bool withPassword)
{
    QJsonObject profile = QJsonDocument::fromJson(R"({"serverIpv4AddrIn":"192.0.2.10","serverName":"Home",
        "sshUser":"root","sshPort":22,"privateKey":"OWNER-KEY","serverPublicKey":"SERVER-PUB","serverPort":51820,
        "deviceIpv4Address":"10.8.2.2/32","Jc":4,"S3":7,"awgInstalled":true,
        "xrayUuid":"OWNER-UUID","xrayPublicKey":"PUB","xrayServerName":"example.com","xrayShortId":"ab12"})")
                              .object();
    if (withPassword) profile.insert("sshPassword", "OWNER-PW");
    return profile;
}

QFileDevice::Permissions ownerOnly()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

// Qt also reports what the current user may do, as separate User bits that double the owner's on
// Unix. Masking them out lets the result equal ownerOnly() exactly, while a single group or other
// bit still fails the comparison.
QFileDevice::Permissions modeOf(const QString& path)
{
    return QFile(path).permissions() &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

} // namespace

class TestShareCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<ServerStore> servers;
    std::unique_ptr<ShareClientStore> clients;
    std::unique_ptr<ShareSession> session;
    QString typedName;
    QString statusText;
    std::unique_ptr<ShareCommands> commands;
    QStringList execs;
    QList<Toast> toasts;
    QString savePath; // what the save dialog answers
    QString qrFolder;
    QString selectedProtocol;
    int selectedFormat = -1;

    void useServer(bool withPassword);
    QStringList toastTexts() const;

private slots:
    void initTestCase();
    void init();

    void formatMapping_data();
    void formatMapping();
    void beforeAnyRun();
    void protocolsOfTheCurrentServer();
    void prepareIssuesNothing();
    void runUsesTheNameField();
    void copyRunStoresACopy();
    void noServerNothingPrepared();
    void qrPicturesOwnerOnly();
    void fullAccessQrStaysOffDisk();
    void qrPictureThatCannotBeWritten();
    void copyNeedsText();
    void saveFile();
};

void TestShareCommands::initTestCase()
{
    OrvoTest::isolateUserFolders(home);
    QCoreApplication::setOrganizationName("ORVO");
    QCoreApplication::setApplicationName("orvo-gui");
}

void TestShareCommands::useServer(bool withPassword)
{
    // Can be called again in the middle of a test: the currentProfile port looks up the path at
    // each call, so the next command sees the new server.
    servers->catalog()->follow(servers->writeServerFile(serverProfile(withPassword)));
}

void TestShareCommands::init()
{
    // The session holds bare pointers to the stores that are replaced below, so it and the
    // commands in front of it go first.
    commands.reset();
    session.reset();
    settings = std::make_unique<QSettings>();
    settings->clear();
    servers = std::make_unique<ServerStore>(settings.get());
    clients = std::make_unique<ShareClientStore>(settings.get());
    useServer(false);
    execs.clear();
    toasts.clear();
    savePath.clear();
    // Nothing answers: a separate user stays "being made".
    session = std::make_unique<ShareSession>(
        servers.get(), clients.get(),
        [this](const QString&, const QString& command, bool, ManagementCallback) { execs << command; });
    connect(session.get(), &ShareSession::toast, this, [this](const QString& text, int, bool error, bool) {
        toasts << Toast{text, error};
    });
    typedName.clear();
    statusText.clear();
    // The status makes a round trip: the session's signal fills statusText, the port hands it
    // back, and status() is what the tests read.
    connect(session.get(), &ShareSession::statusChanged, this,
            [this](const QString& text) { statusText = text; });
    qrFolder = home.filePath("qr");
    QDir(qrFolder).removeRecursively();
    ShareCommands::Ports ports;
    ports.session = [this] { return session.get(); };
    ports.select = [this](const QString& protocol, int format) {
        selectedProtocol = protocol;
        selectedFormat = format;
    };
    // Read from disk at each call and not kept, which is how noServerNothingPrepared() can take
    // the server away just by following another path.
    ports.currentProfile = [this] { return ServerStore::configFromFile(servers->serverConfigPath()); };
    ports.typedName = [this] { return typedName; };
    ports.setTypedName = [this](const QString& text) { typedName = text; };
    ports.statusText = [this] { return statusText; };
    ports.toast = [this](const QString& text, int, bool error, bool) { toasts << Toast{text, error}; };
    // An empty savePath plays the cancelled dialog.
    ports.pickSaveFile = [this](const QString&, const QString&, const QString&) { return savePath; };
    ports.qrFolder = qrFolder;
    commands = std::make_unique<ShareCommands>(ports);
}

QStringList TestShareCommands::toastTexts() const
{
    QStringList texts;
    for (const Toast& toast : toasts)
        texts << toast.text;
    return texts;
}

void TestShareCommands::formatMapping_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("format");
    // Only zero or not zero matters in the index: 0 is the app format, and xray gives 4 for 1 and
    // for 7 alike, as openvpn gives 1 even for -1. A protocol without a native format, or an
    // unknown id, falls back to 0 whatever the index.
    QTest::newRow("app format") << "xray" << 0 << 0;
    QTest::newRow("xray 1") << "xray" << 1 << 4;
    QTest::newRow("xray 7 as 1") << "xray" << 7 << 4;
    QTest::newRow("negative index") << "openvpn" << -1 << 1;
    QTest::newRow("wireguard") << "wireguard" << 1 << 2;
    QTest::newRow("owg") << "awg" << 1 << 3;
    QTest::newRow("no native format") << "ipsec" << 1 << 0;
    QTest::newRow("not in the catalogue") << "nope" << 3 << 0;
    QTest::newRow("ids are case-sensitive") << "XRAY" << 1 << 0;
}

void TestShareCommands::formatMapping()
{
    QFETCH(QString, protocol);
    QFETCH(int, index);
    QFETCH(int, format);
    QCOMPARE(ShareCommands::shareFormatFor(protocol, index), format);
    // The select port has to receive the mapped format, not the raw index, and the protocol id
    // unchanged, even one outside the catalogue.
    commands->prepare(protocol, index);
    QCOMPARE(selectedProtocol, protocol);
    QCOMPARE(selectedFormat, format);
}

void TestShareCommands::beforeAnyRun()
{
    for (const QString& text : {commands->configText(), commands->nativeString(), commands->note(),
                                commands->header(), commands->contentHeader(), commands->status()})
        QVERIFY(text.isEmpty());
    QCOMPARE(commands->qrCount(), 0);
    // With no content there are no parts, so index 0 is already past the end and has to give an
    // empty path, as a negative one does.
    QCOMPARE(commands->qrPath(0), QString());
    QCOMPARE(commands->qrPath(-1), QString());
}

void TestShareCommands::protocolsOfTheCurrentServer()
{
    const QVariantList protos = commands->shareProtos();
    QStringList ids;
    for (const QVariant& p : protos) {
        // A QVariantMap keeps its keys sorted, so this checks which keys exist, not the order they
        // were inserted in.
        QCOMPARE(p.toMap().keys(), (QStringList{"id", "name"}));
        ids << p.toMap().value("id").toString();
    }
    QCOMPARE(ids, (QStringList{"awg", "xray"}));
}

void TestShareCommands::prepareIssuesNothing()
{
    useServer(true);
    commands->prepare("xray", 1);
    // Preparing shows the owner's own access: the stored UUID appears in the text, and neither a
    // server command nor a client record comes of it.
    QVERIFY(commands->configText().contains("OWNER-UUID"));
    QVERIFY(commands->nativeString().startsWith("vless://"));
    QCOMPARE(commands->header(), "Connection to Home");
    QCOMPARE(commands->contentHeader(), "File with connection settings to Home");
    QCOMPARE(commands->qrCount(), 1);
    QVERIFY(execs.isEmpty());
    QVERIFY(clients->shareClients().isEmpty());
    // An id outside the catalogue with a native index is the app format, without SSH access.
    commands->prepare("nope", 2);
    QVERIFY(commands->configText().startsWith("orvo://"));
    QVERIFY(commands->nativeString().isEmpty());
    QVERIFY(!commands->configText().contains("OWNER-PW"));
    QVERIFY(execs.isEmpty());
    QVERIFY(toasts.isEmpty());
}

void TestShareCommands::runUsesTheNameField()
{
    useServer(true);
    commands->setName("Anna");
    QCOMPARE(typedName, "Anna");
    commands->run("awg", 0, false);
    // The id on the command line is the typed name in lower case.
    QCOMPARE(execs, QStringList{"orvo-server awg peer add --id anna"});
    QCOMPARE(commands->status(), "Creating a separate user on the server…");
    // The answer never comes, so there is no content to show yet.
    QVERIFY(commands->configText().isEmpty());
    // Full access needs no server round: its header says so.
    commands->run("awg", 0, true);
    QCOMPARE(commands->header(), "Accessing Home");
    QCOMPARE(commands->contentHeader(), "File with accessing settings to Home");
    // Still the one command from the first run: full access went through although that run was
    // left unanswered.
    QCOMPARE(execs.size(), 1);
}

void TestShareCommands::copyRunStoresACopy()
{
    // The spy has to exist before the run, because contentReady is emitted inside copyRun(); its
    // size is checked right after without waiting.
    QSignalSpy ready(session.get(), &ShareSession::contentReady);
    commands->copyRun("awg", 1);
    QCOMPARE(ready.size(), 1);
    QVERIFY(execs.isEmpty());
    // The name field is empty in this test, so the record is called "client".
    QCOMPARE(clients->shareClients(), QStringList{"client"});
    QCOMPARE(clients->record("client").kind, QString("copy"));
    QVERIFY(commands->configText().startsWith("[Interface]"));
    QVERIFY(commands->note().startsWith("This is a copy of your own access"));
    // The note is the share run's: a later preparation is no run.
    commands->prepare("awg", 0);
    QVERIFY(commands->note().isEmpty());
    // A separate user already called "client" keeps its record: the copy takes the next free name.
    clients->registerShareClient("client", "{}",
                                 QJsonObject{{"kind", "user"}, {"plane", "awg"}, {"id", "client"}});
    commands->copyRun("awg", 1);
    // Registering under "client" replaced the first copy's record, so one entry was left, and the
    // new copy becomes "client 2".
    QCOMPARE(clients->shareClients(), (QStringList{"client", "client 2"}));
    QCOMPARE(clients->record("client").kind, QString("user"));
    // While a separate user is being made, no copy starts beside it.
    useServer(true);
    commands->run("awg", 0, false);
    QVERIFY(session->busy());
    // Earlier steps have already raised the count, so the check is that it does not grow.
    const qsizetype shown = ready.size();
    commands->copyRun("awg", 1);
    QCOMPARE(ready.size(), shown);
    QVERIFY(session->busy());
}

void TestShareCommands::noServerNothingPrepared()
{
    commands->prepare("awg", 0);
    const QString before = commands->configText();
    // The path leads to no file, so there is no profile to share from.
    servers->catalog()->follow(home.filePath("missing.json"));
    commands->prepare("awg", 1);
    commands->copyRun("awg", 1);
    // One toast for each of the two refused calls. The content prepared earlier stays on show, and
    // no client is stored.
    QCOMPARE(toastTexts(), QStringList(2, "Connect a server first — nothing to share yet."));
    QCOMPARE(commands->configText(), before);
    QVERIFY(clients->shareClients().isEmpty());
}

void TestShareCommands::qrPicturesOwnerOnly()
{
    commands->prepare("awg", 0);
    const int count = commands->qrCount();
    // Long content may be split over several codes, so the count is taken from the commands and
    // not assumed.
    QVERIFY(count >= 1);
    QDir().mkpath(qrFolder);
    // A picture left wide open by something else is narrowed when it is replaced.
    const QString first = qrFolder + "/share-qr-0.png";
    QFile wide(first);
    QVERIFY(wide.open(QIODevice::WriteOnly));
    wide.write("old");
    wide.close();
    // The bits are added explicitly, since the umask may already have kept others out when the
    // file was created.
    QVERIFY(wide.setPermissions(wide.permissions() | QFileDevice::ReadOther | QFileDevice::WriteOther));
    const QStringList parts = session->content().qrParts;
    for (int i = 0; i < count; ++i) {
        const QString path = commands->qrPath(i);
        QCOMPARE(path, qrFolder + QStringLiteral("/share-qr-%1.png").arg(i));
        QCOMPARE(modeOf(path), ownerOnly());
        const QImage image(path);
        QVERIFY(image.width() <= ShareCommands::kQrPictureSize && image.width() == image.height());
        // Reading the picture back proves that file i holds part i, whole and in order; a check on
        // the file's existence would miss swapped parts.
        QCOMPARE(OrvoTest::decodeQr(image), QStringList{parts.at(i)});
    }
    // Indexes run from 0 to count - 1, so count itself is one past the end.
    QCOMPARE(commands->qrPath(count), QString());
}

void TestShareCommands::fullAccessQrStaysOffDisk()
{
    useServer(true);
    commands->run("awg", 0, true);
    // Without at least one code the loop below would check nothing.
    QVERIFY(commands->qrCount() >= 1);
    for (int i = 0; i < commands->qrCount(); ++i)
        QCOMPARE(commands->qrPath(i), QString());
    // init() removed the folder, so finding it here would mean something had been written.
    QVERIFY(!QFileInfo::exists(qrFolder));
}

void TestShareCommands::qrPictureThatCannotBeWritten()
{
    commands->prepare("awg", 0);
    // The folder's place is taken by a file: neither the folder nor the picture can be made.
    QFile blocker(qrFolder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(commands->qrPath(0), QString());
}

void TestShareCommands::copyNeedsText()
{
    commands->prepare("awg", 0);
    QGuiApplication::clipboard()->setText("before");
    // The app format has no second text: nothing is copied, nothing said.
    commands->copy(true);
    QCOMPARE(QGuiApplication::clipboard()->text(), "before");
    QVERIFY(toasts.isEmpty());
    commands->copy(false);
    QCOMPARE(QGuiApplication::clipboard()->text(), commands->configText());
    // The whole list is compared, so this also shows that only the second copy spoke up.
    QCOMPARE(toastTexts(), QStringList{"Copied"});
    QVERIFY(!toasts.first().error);
}

void TestShareCommands::saveFile()
{
    // Nothing prepared: no dialog, nothing written.
    savePath = home.filePath("never.conf");
    commands->saveFile();
    QVERIFY(!QFileInfo::exists(savePath));
    commands->prepare("awg", 1);
    savePath = home.filePath("share.conf");
    commands->saveFile();
    QFile saved(savePath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), session->content().fileText);
    QCOMPARE(modeOf(savePath), ownerOnly());
    QVERIFY(toasts.isEmpty());
    // Cancelled: silent.
    savePath.clear();
    commands->saveFile();
    QVERIFY(toasts.isEmpty());
    // A place that cannot be written says so.
    savePath = home.filePath("share.conf/inside.conf");
    // share.conf is the plain file saved above, so nothing can be created beneath it, whatever
    // rights the user has.
    commands->saveFile();
    // The list was empty until now, so the failed save is the only one of the four calls that
    // raised a toast.
    QCOMPARE(toasts.size(), 1);
    QVERIFY(toasts.first().error);
    QVERIFY(toasts.first().text.startsWith("Could not save the file: "));
}

QTEST_MAIN(TestShareCommands)
#include "test-share-commands.moc"
