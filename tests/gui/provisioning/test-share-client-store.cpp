// Share records: the name list, one settings group and one sealed 0600 file
// per client, with names that would clash on disk or in the store kept apart.
#include "gui/profiles/server-seal.h"
#include "gui/provisioning/share-client-store.h"
#include "tests/support/user-folders.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

const QByteArray kProfile = R"({"privateKey":"SECRET-KEY","serverIpv4AddrIn":"192.0.2.1"})";

QJsonObject userFields(const QString& id, const QString& path = "/srv/a.json")
{
    return QJsonObject{
        {"kind", "user"}, {"id", id}, {"plane", "awg"}, {"server", "Home"}, {"serverPath", path}};
}

QJsonObject copyFields()
{
    return QJsonObject{
        {"kind", "copy"}, {"plane", "xray"}, {"server", "Home"}, {"serverPath", "/srv/a.json"}};
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestShareClientStore : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<ShareClientStore> store;

private slots:
    void initTestCase();
    void init();

    void storesSealedPrivateRecords();
    void replacingACopy();
    void namesThatClashOnDisk_data();
    void namesThatClashOnDisk();
    void renameMovesEverything();
    void renameRefusesATakenName();
    void deleteAndUnknownNames();
    void knownSeparateUser();
    void freeNames();
};

void TestShareClientStore::initTestCase()
{
    OrvoTest::isolateUserFolders(home);
    QCoreApplication::setOrganizationName("ORVO");
    QCoreApplication::setApplicationName("orvo-gui");
}

void TestShareClientStore::init()
{
    store.reset();
    settings = std::make_unique<QSettings>();
    settings->clear();
    QDir(ShareClientStore::shareDir()).removeRecursively();
    store = std::make_unique<ShareClientStore>(settings.get());
}

void TestShareClientStore::storesSealedPrivateRecords()
{
    store->registerShareClient("Anna", kProfile, userFields("anna-2"));
    QCOMPARE(store->shareClients(), QStringList{"Anna"});
    const QJsonObject meta = store->shareClientMeta("Anna");
    QCOMPARE(meta.value("kind").toString(), QString("user"));
    QCOMPARE(meta.value("id").toString(), QString("anna-2"));
    QCOMPARE(meta.value("serverPath").toString(), QString("/srv/a.json"));
    QVERIFY(QDateTime::fromString(meta.value("created").toString(), "yyyy-MM-dd HH:mm").isValid());

    const QString path = ShareClientStore::shareClientFile("Anna");
    const QByteArray stored = fileBytes(path);
    QVERIFY(stored.startsWith("ORVO1"));
    QVERIFY(!stored.contains("SECRET-KEY"));
    QCOMPARE(unsealServerBytes(stored), kProfile);
    // Qt's group and other bits are 0x0070 and 0x0007.
    QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
    QVERIFY(QFileInfo(path).permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(QFileInfo(ShareClientStore::shareDir()).permissions() & 0x0077, QFileDevice::Permissions());
    // The settings store holds no secret.
    settings->sync();
    QVERIFY(!fileBytes(settings->fileName()).contains("SECRET-KEY"));
}

void TestShareClientStore::replacingACopy()
{
    store->registerShareClient("Anna", "{\"a\":1}", copyFields());
    store->registerShareClient("Anna", kProfile, userFields("anna"));
    QCOMPARE(store->shareClients(), QStringList{"Anna"});
    QCOMPARE(store->record("Anna").plane, QString("awg"));
    QCOMPARE(unsealServerBytes(fileBytes(ShareClientStore::shareClientFile("Anna"))), kProfile);
    // Fields of the earlier record do not linger.
    store->registerShareClient("Anna", "{}", copyFields());
    QVERIFY(!store->shareClientMeta("Anna").contains("id"));
}

// Names whose plain Base64 holds "/", names with separators, names that differ in case.
void TestShareClientStore::namesThatClashOnDisk_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("slash and plus in base64") << "???"
                                              << "??>";
    QTest::newRow("separators") << "a/b"
                                << "a";
    QTest::newRow("backslash") << "a\\b"
                               << "a";
    QTest::newRow("case") << "Anna"
                          << "anna";
    QTest::newRow("dots") << ".."
                          << ".";
}

void TestShareClientStore::namesThatClashOnDisk()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    store->registerShareClient(first, "{\"n\":1}", userFields("one"));
    store->registerShareClient(second, "{\"n\":2}", userFields("two"));
    QCOMPARE(store->shareClients(), (QStringList{first, second}));
    QCOMPARE(store->record(first).id, QString("one"));
    QCOMPARE(store->record(second).id, QString("two"));
    for (const QString& name : {first, second}) {
        const QFileInfo file(ShareClientStore::shareClientFile(name));
        QCOMPARE(file.absolutePath(), QDir(ShareClientStore::shareDir()).absolutePath());
        QVERIFY(!file.fileName().contains('/') && !file.fileName().contains('+'));
    }
    QCOMPARE(unsealServerBytes(fileBytes(ShareClientStore::shareClientFile(first))), QByteArray("{\"n\":1}"));
    QCOMPARE(unsealServerBytes(fileBytes(ShareClientStore::shareClientFile(second))),
             QByteArray("{\"n\":2}"));
    store->deleteShareClient(second);
    QCOMPARE(store->record(first).id, QString("one"));
    QVERIFY(QFile::exists(ShareClientStore::shareClientFile(first)));
    QCOMPARE(QDir(ShareClientStore::shareDir()).entryList(QDir::Files).size(), 1);
}

void TestShareClientStore::renameMovesEverything()
{
    store->registerShareClient("Anna", kProfile, userFields("anna"));
    store->registerShareClient("Ivan", "{}", copyFields());
    const QJsonObject before = store->shareClientMeta("Anna");
    const QByteArray sealed = fileBytes(ShareClientStore::shareClientFile("Anna"));
    QVERIFY(store->renameShareClient("Anna", "Anna/B"));
    QCOMPARE(store->shareClients(), (QStringList{"Ivan", "Anna/B"}));
    QCOMPARE(store->shareClientMeta("Anna/B"), before);
    QCOMPARE(fileBytes(ShareClientStore::shareClientFile("Anna/B")), sealed);
    QVERIFY(!QFile::exists(ShareClientStore::shareClientFile("Anna")));
    QVERIFY(store->shareClientMeta("Anna").isEmpty());
    // A record whose file is gone still renames.
    QFile::remove(ShareClientStore::shareClientFile("Ivan"));
    QVERIFY(store->renameShareClient("Ivan", "Ivan 2"));
    QCOMPARE(store->record("Ivan 2").kind, QString("copy"));
}

void TestShareClientStore::renameRefusesATakenName()
{
    store->registerShareClient("Anna", kProfile, userFields("anna"));
    store->registerShareClient("Ivan", "{}", copyFields());
    QString error;
    QVERIFY(!store->renameShareClient("Anna", "Ivan", &error));
    QVERIFY(error.contains("Ivan"));
    QCOMPARE(store->record("Ivan").kind, QString("copy"));
    QCOMPARE(store->record("Anna").id, QString("anna"));
    error.clear();
    QVERIFY(!store->renameShareClient("Anna", "Anna", &error));
    QVERIFY(!store->renameShareClient("Anna", "", &error));
    QVERIFY(!store->renameShareClient("Nobody", "X", &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(store->shareClients(), (QStringList{"Anna", "Ivan"}));
    // Only the case changes: a name of its own.
    QVERIFY(store->renameShareClient("Anna", "ANNA", &error));
    QCOMPARE(store->record("ANNA").id, QString("anna"));
}

void TestShareClientStore::deleteAndUnknownNames()
{
    store->registerShareClient("Anna", kProfile, userFields("anna"));
    store->deleteShareClient("Nobody");
    QCOMPARE(store->shareClients(), QStringList{"Anna"});
    QVERIFY(store->shareClientMeta("Nobody").isEmpty());
    store->deleteShareClient("Anna");
    QVERIFY(store->shareClients().isEmpty());
    QVERIFY(!QFile::exists(ShareClientStore::shareClientFile("Anna")));
    QCOMPARE(settings->allKeys(), QStringList{"shareClients"});
}

void TestShareClientStore::knownSeparateUser()
{
    store->registerShareClient("Anna", kProfile, userFields("anna"));
    store->registerShareClient("Copy", kProfile, copyFields());
    QJsonObject profile;
    QVERIFY(store->knownShareClient("Anna", "awg", "/srv/a.json", profile));
    QCOMPARE(profile.value("privateKey").toString(), QString("SECRET-KEY"));
    QVERIFY(!store->knownShareClient("Anna", "wireguard", "/srv/a.json", profile));
    QVERIFY(!store->knownShareClient("Anna", "awg", "/srv/b.json", profile));
    QVERIFY(!store->knownShareClient("Copy", "xray", "/srv/a.json", profile));
    // A plain JSON file is accepted too.
    QFile plain(ShareClientStore::shareClientFile("Anna"));
    QVERIFY(plain.open(QIODevice::WriteOnly | QIODevice::Truncate));
    plain.write("{\"plain\":true}");
    plain.close();
    QVERIFY(store->knownShareClient("Anna", "awg", "/srv/a.json", profile));
    QVERIFY(profile.value("plain").toBool());
    QFile::remove(ShareClientStore::shareClientFile("Anna"));
    QVERIFY(!store->knownShareClient("Anna", "awg", "/srv/a.json", profile));
}

void TestShareClientStore::freeNames()
{
    QCOMPARE(store->freeShareName("Anna"), QString("Anna"));
    store->registerShareClient("Anna", kProfile, userFields("anna"));
    QCOMPARE(store->freeShareName("Anna"), QString("Anna 2"));
    store->registerShareClient("Anna 2", kProfile, userFields("anna-2"));
    QCOMPARE(store->freeShareName("Anna"), QString("Anna 3"));
    QCOMPARE(store->freeShareName("anna"), QString("anna"));
    store->registerShareClient("Ivan", "{}", copyFields());
    QCOMPARE(store->freeShareName("Ivan"), QString("Ivan"));
}

QTEST_GUILESS_MAIN(TestShareClientStore)
#include "test-share-client-store.moc"
