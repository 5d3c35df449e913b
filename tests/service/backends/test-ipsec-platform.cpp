// Unit: the IKEv2 connection's private CA store and the swanctl files it is
// written into, without charon.
#include "platform/error-codes.h"
#include "platform/ipsec-ca-store.h"
#include "platform/ipsec-dialer.h"
#include "platform/ipsec-errors.h"
#include "platform/strongswan-conf-writer.h"
#include "platform/strongswan-entry.h"
#include "platform/strongswan-vici.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace OrvoPlatform;

namespace {

// Gives an empty string when the file can't be opened; fingerprintOfPem_data() checks for that
// before it builds its rows.
QString fixture(const char* name)
{
    QFile f(QStringLiteral(ORVO_TEST_DATA_DIR "/ipsec/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Belongs to the certificate in ca-one.pem, which is also the first of the two in ca-bundle.pem.
// The store uses the same upper-case text as the file name, with .pem added.
constexpr const char* kOneFingerprint = "B1DE97D74C226A0D2E8A6E7DAD3BD00DA21B4EDB";
constexpr const char* kTwoFingerprint = "6656F6757B55E6910D9D1A517D66C6B8B4F72752";

// Sorted by name and not by order of installation, so the file starting with 6656 comes before the
// one starting with B1DE.
QStringList storeFiles(const IpsecCaStore& store)
{
    return QDir(store.caFolder()).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestIpsecPlatform : public QObject
{
    Q_OBJECT
private slots:
    void fingerprintOfPem_data();
    void fingerprintOfPem();
    void bundleLeavesNothingBehind();
    void certificateAlreadyTrustedStays();
    void sweepAfterCrashRemovesRecorded();
    void entryConf();
    void entryRefusesWhatCannotBeWritten();
    void credentialsAreBinary();
    void writerRefusesControlCharacters();
    void dialLinesMapToStatesAndErrors();
    void viciMessageTopLevel();
};

void TestIpsecPlatform::fingerprintOfPem_data()
{
    QTest::addColumn<QString>("pem");
    QTest::addColumn<QStringList>("fingerprints");
    const QString one = fixture("ca-one.pem");
    QVERIFY(!one.isEmpty());
    QString bare = one;
    // Strips the BEGIN and END lines together with their line breaks, which leaves only the base64
    // body.
    bare.remove(QRegularExpression("-----[^\n]*\n"));
    QTest::newRow("lf") << one << QStringList{kOneFingerprint};
    QTest::newRow("crlf") << QString(one).replace("\n", "\r\n") << QStringList{kOneFingerprint};
    // Puts blanks at the end of each line and at the start of the next, as pasted text often has,
    // and the fingerprint must not change.
    QTest::newRow("indented crlf") << QString(one).replace("\n", "  \r\n  ") << QStringList{kOneFingerprint};
    QTest::newRow("bare base64") << bare << QStringList{kOneFingerprint};
    QTest::newRow("bundle") << fixture("ca-bundle.pem") << QStringList{kOneFingerprint, kTwoFingerprint};
    QTest::newRow("not base64") << "-----BEGIN CERTIFICATE-----\n@@@\n-----END CERTIFICATE-----\n"
                                << QStringList();
    // The body is well-formed base64, so the refusal has to come from looking at the decoded
    // bytes.
    QTest::newRow("not a certificate") << "-----BEGIN CERTIFICATE-----\naGVsbG8=\n-----END CERTIFICATE-----\n"
                                       << QStringList();
    // The text ends before the END line, and such a certificate is refused instead of being read
    // as far as it goes.
    QTest::newRow("cut short") << one.left(one.indexOf("-----END")) << QStringList();
    QTest::newRow("empty") << QString() << QStringList();
}

void TestIpsecPlatform::fingerprintOfPem()
{
    QFETCH(QString, pem);
    QFETCH(QStringList, fingerprints);
    QList<QByteArray> der;
    // An empty list in the row stands for a refusal, so success is expected exactly when there are
    // fingerprints to compare.
    QCOMPARE(IpsecCaStore::decodeCertificates(pem, &der), !fingerprints.isEmpty());
    QStringList got;
    for (const QByteArray& d : der)
        got << IpsecCaStore::fingerprint(d);
    // The comparison includes the order: certificates come out as they stand in the bundle.
    if (!fingerprints.isEmpty()) QCOMPARE(got, fingerprints);
}

void TestIpsecPlatform::bundleLeavesNothingBehind()
{
    QTemporaryDir dir;
    IpsecCaStore store(dir.path());
    QStringList files;
    const Result installed = store.install(fixture("ca-bundle.pem"), &files);
    QVERIFY2(installed.ok(), qPrintable(installed.text()));
    QCOMPARE(files.size(), 2);
    // The names are listed alphabetically, so the bundle's second certificate comes first here.
    QCOMPARE(storeFiles(store),
             QStringList({QString(kTwoFingerprint) + ".pem", QString(kOneFingerprint) + ".pem"}));
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    // Masking with all group and other bits must leave nothing, which means the folder is open to
    // its owner alone.
    QCOMPARE(QFile::permissions(store.caFolder()) & others, QFile::Permissions());
    // Removal reports the fingerprints in the order they were installed, unlike the sorted listing
    // above.
    QCOMPARE(store.removeAdded(), QStringList({kOneFingerprint, kTwoFingerprint}));
    QVERIFY(storeFiles(store).isEmpty());
    // The record goes along with the certificates. With it gone, the next call finds nothing to
    // remove and returns an empty list.
    QVERIFY(!QFile::exists(store.recordPath()));
    QVERIFY(store.removeAdded().isEmpty());
}

void TestIpsecPlatform::certificateAlreadyTrustedStays()
{
    QTemporaryDir dir;
    IpsecCaStore store(dir.path());
    QStringList files;
    // Trusted here before the connection: one of the bundle's two.
    QVERIFY(QDir().mkpath(store.caFolder()));
    // The path is spelled just as the store names its files, so install() meets a certificate that
    // is already there.
    const QString before = store.caFolder() + "/" + kOneFingerprint + ".pem";
    QFile f(before);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(fixture("ca-one.pem").toLatin1());
    f.close();
    const Result again = store.install(fixture("ca-bundle.pem"), &files);
    QVERIFY2(again.ok(), qPrintable(again.text()));
    // The existing file is still handed back, because the connection needs the path whether or not
    // the store wrote the file.
    QCOMPARE(files.first(), before);
    // Only what install() itself added is recorded and removed. Taking the other one away would
    // withdraw a trust that existed before the connection.
    QCOMPARE(store.removeAdded(), QStringList({kTwoFingerprint}));
    QCOMPARE(storeFiles(store), QStringList({QString(kOneFingerprint) + ".pem"}));
}

void TestIpsecPlatform::sweepAfterCrashRemovesRecorded()
{
    QTemporaryDir dir;
    QStringList files;
    {
        // The store goes out of scope without removeAdded(), and its destructor leaves the files
        // alone. Only the record on disk tells the next store what to remove.
        IpsecCaStore crashed(dir.path());
        QVERIFY(crashed.install(fixture("ca-one.pem"), &files).ok());
    }
    // A record naming anything but a fingerprint file is not followed.
    QFile record(IpsecCaStore(dir.path()).recordPath());
    // Appending keeps the genuine line, so the test shows that the bad line is passed over without
    // stopping the removal of the real one.
    QVERIFY(record.open(QIODevice::Append));
    record.write("../../etc/passwd\n");
    record.close();
    IpsecCaStore next(dir.path());
    // The result names the recorded certificate alone; the appended path is neither followed nor
    // reported.
    QCOMPARE(next.removeAdded(), QStringList({kOneFingerprint}));
    QVERIFY(storeFiles(next).isEmpty());
}

void TestIpsecPlatform::entryConf()
{
    // The entry's name turns into the section name orvo-ipsec, used for both the connection and
    // its child, and the server serves as remote address and as expected identity.
    StrongswanEntry e{"ORVO IPsec", "192.0.2.2", {"/var/lib/orvo/ipsec/ca/AB.pem"}};
    QByteArray text;
    const Result built = e.buildConf(&text);
    QVERIFY2(built.ok(), qPrintable(built.text()));
    // Compared character for character, so indentation and the order of keys are part of the
    // contract. Only the CA path is quoted.
    QCOMPARE(QString::fromLatin1(text), QStringLiteral("connections {\n"
                                                       "  orvo-ipsec {\n"
                                                       "    version = 2\n"
                                                       "    remote_addrs = 192.0.2.2\n"
                                                       "    vips = 0.0.0.0\n"
                                                       "    proposals = aes256-sha256-ecp256\n"
                                                       "    encap = yes\n"
                                                       "    keyingtries = 1\n"
                                                       "    dpd_delay = 30s\n"
                                                       "    local {\n"
                                                       "      auth = eap-mschapv2\n"
                                                       "    }\n"
                                                       "    remote {\n"
                                                       "      auth = pubkey\n"
                                                       "      id = 192.0.2.2\n"
                                                       "      cacerts = \"/var/lib/orvo/ipsec/ca/AB.pem\"\n"
                                                       "    }\n"
                                                       "    children {\n"
                                                       "      orvo-ipsec {\n"
                                                       "        remote_ts = 0.0.0.0/0\n"
                                                       "        esp_proposals = aes256-sha256-ecp256\n"
                                                       "      }\n"
                                                       "    }\n"
                                                       "  }\n"
                                                       "}\n"));
}

void TestIpsecPlatform::entryRefusesWhatCannotBeWritten()
{
    QByteArray text;
    for (const char* server : {"vpn.example.com", "0xC0.0.2.2", "192.0.2.2\n}", ""}) {
        StrongswanEntry e{"ORVO IPsec", server, {}};
        QVERIFY2(!e.buildConf(&text).ok(), server);
    }
    // CA files must be given by absolute path.
    StrongswanEntry relative{"ORVO IPsec", "192.0.2.2", {"ca.pem"}};
    QVERIFY(!relative.buildConf(&text).ok());
    // Written as it stands, this path would end its own quotes, close the block and open a secrets
    // section.
    StrongswanEntry broken{"ORVO IPsec", "192.0.2.2", {"/tmp/x\"\n}\nsecrets {"}};
    const Result refused = broken.buildConf(&text);
    QCOMPARE(refused.code(), int(OrvoError::InvalidParameter));
    QVERIFY(refused.text().contains("control character"));
}

void TestIpsecPlatform::credentialsAreBinary()
{
    QByteArray text;
    // The quote, the backslash and the brace all have a meaning in the file's syntax, so they show
    // whether the name gets through as data.
    const QString user = QStringLiteral("al\"ice\\}");
    const QString password = QStringLiteral("p\"w\n}\nsecret = 0x00");
    QVERIFY(StrongswanEntry::buildCredentials("ORVO IPsec", "entry.conf", user, password, &text).ok());
    const QString s = QString::fromLatin1(text);
    QVERIFY(s.startsWith("include entry.conf\n"));
    // The name is written as the hex of its UTF-8 bytes, where a is 61 and l is 6c, so no
    // character of it can be taken for syntax.
    const QString id = "keyid:#" + QString::fromLatin1(user.toUtf8().toHex());
    // The same identity has to stand in the connection and beside the secret, as charon finds the
    // password for a login by matching the two.
    QVERIFY(s.contains("      eap_id = \"" + id + "\"\n"));
    QVERIFY(s.contains("    id = \"" + id + "\"\n"));
    QVERIFY(s.contains("    secret = 0x" + QString::fromLatin1(password.toUtf8().toHex()) + "\n"));
    // The password must not appear in its raw form anywhere, since its line break and brace would
    // start a second secret line.
    QVERIFY(!s.contains("p\"w"));
    // Both the name and the password contain a closing brace, so an unescaped copy of either would
    // upset the count.
    QCOMPARE(s.count('{'), s.count('}'));
    QVERIFY(!StrongswanEntry::buildCredentials("ORVO IPsec", "entry.conf", "", "x", &text).ok());
}

void TestIpsecPlatform::writerRefusesControlCharacters()
{
    StrongswanConfWriter w;
    w.begin("a");
    // Quotes and backslashes are allowed in a quoted value, and each gets a backslash in front.
    w.quoted("k", "fine \"quoted\" \\ text");
    w.end();
    QVERIFY(w.ok());
    QCOMPARE(w.text(), QByteArray("a {\n  k = \"fine \\\"quoted\\\" \\\\ text\"\n}\n"));
    // Line breaks, the Unicode line separator and a zero character can't be carried by a quoted
    // value, so the writer turns to not ok instead of dropping or replacing them.
    for (const QString& bad :
         {QStringLiteral("x\ny"), QStringLiteral("x\ry"), QStringLiteral("x\u2028y"), QString(QChar(0))}) {
        StrongswanConfWriter v;
        v.quoted("k", bad);
        QVERIFY(!v.ok());
    }
    StrongswanConfWriter t;
    // A token is written without quotes, so a blank inside it would split the value and is
    // refused.
    t.token("k", "a b");
    QVERIFY(!t.ok());
    StrongswanConfWriter n;
    // Section names are held to the same rule: a brace in the name would open a second block.
    n.begin("a {");
    QVERIFY(!n.ok());
}

void TestIpsecPlatform::dialLinesMapToStatesAndErrors()
{
    // The state is carried from line to line, since stateOfLine() takes the current one and
    // returns the next. The last line repeats the first and must not pull the state back from
    // DialAuthenticated.
    int s = DialOpenPort;
    for (const char* line : {"[IKE] initiating IKE_SA orvo-ipsec[1] to 192.0.2.2",
                             "[ENC] parsed IKE_SA_INIT response 0 [ SA KE No ]",
                             "[IKE] server requested EAP_IDENTITY (id 0x00), sending 'alice'",
                             "[IKE] EAP method EAP_MSCHAPV2 succeeded, MSK established",
                             "[IKE] initiating IKE_SA orvo-ipsec[1] to 192.0.2.2"})
        s = IpsecDialer::stateOfLine(line, s);
    QCOMPARE(s, int(DialAuthenticated));
    QCOMPARE(
        IpsecDialer::errorOfLines({"[IKE] EAP-MS-CHAPv2 failed with error ERROR_AUTHENTICATION_FAILURE"}),
        int(OrvoError::RasAuthentication));
    // The log lines are judged together: a CA that does not fit, followed by the authentication
    // notify, is reported as a credentials error of IKE and not as a wrong password.
    QCOMPARE(IpsecDialer::errorOfLines({"[CFG] constraint check failed: peer not authenticated by CA 'CN=x'",
                                        "[IKE] received AUTHENTICATION_FAILED notify error"}),
             int(OrvoError::IkeAuthCredentials));
    QCOMPARE(IpsecDialer::errorOfLines({"[IKE] received NO_PROPOSAL_CHOSEN notify error"}),
             int(OrvoError::IkePolicyMatch));
    QCOMPARE(IpsecDialer::errorOfLines({"[IKE] giving up after 3 retransmits"}),
             int(OrvoError::RasNoServerResponse));
    // A failure whose text is not recognised still gets a code, 31, so it can't pass for success.
    QCOMPARE(IpsecDialer::errorOfLines({"initiate failed: something else"}), 31);
    QVERIFY(!ipsecErrorText(OrvoError::RasAuthentication).isEmpty());
    QVERIFY(ipsecErrorText(0).isEmpty());
}

void TestIpsecPlatform::viciMessageTopLevel()
{
    // ike-updown: { up = yes, orvo-ipsec { state = ESTABLISHED, child-sas { ... } } }
    QByteArray m;
    // Type 3 is a key with its value. The key's length takes one byte and the value's two, high
    // byte first. Sizes are given explicitly because the text contains zero bytes.
    m += char(3) + QByteArray("\x02up", 3) + QByteArray("\x00\x03yes", 5);
    m += char(1) + QByteArray("\x0aorvo-ipsec", 11);
    // The value is a literal of its own because a hex escape takes in every hex digit that
    // follows, so \x0b directly before the E would be read as one longer number. The same goes for
    // \x09 and the c of child-sas.
    m += char(3) + QByteArray("\x05state", 6) + QByteArray("\x00\x0b", 2) + "ESTABLISHED";
    m += char(1) +
         QByteArray("\x09"
                    "child-sas",
                    10) +
         char(2);
    // A list opens with type 4 and a name, each item has type 5 and a two-byte length, and type 6
    // closes it. The parser has to step over it inside the section.
    m += char(4) + QByteArray("\x04list", 5) + char(5) + QByteArray("\x00\x01x", 3) + char(6);
    // Closes orvo-ipsec; child-sas was already closed above.
    m += char(2);
    StrongswanVici::Message parsed;
    QVERIFY(StrongswanVici::parseMessage(m, &parsed));
    QCOMPARE(parsed.values.value("up"), QByteArray("yes"));
    // Only sections of the outermost level are listed, so child-sas does not appear, and `state`
    // is likewise kept out of the values.
    QCOMPARE(parsed.sections, QList<QByteArray>({"orvo-ipsec"}));
    QVERIFY(!parsed.values.contains("state"));
    // Without its last byte the message ends with orvo-ipsec still open, which is an error and not
    // a shorter message.
    QVERIFY(!StrongswanVici::parseMessage(m.left(m.size() - 1), &parsed));
    // The key claims five bytes and only four follow, so the parser must stop at the end of the
    // data and refuse.
    QVERIFY(!StrongswanVici::parseMessage(QByteArray("\x03\x05stat", 6), &parsed));
}

QTEST_GUILESS_MAIN(TestIpsecPlatform)
#include "test-ipsec-platform.moc"
