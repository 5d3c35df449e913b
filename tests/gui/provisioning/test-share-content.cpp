// Share content: the orvo:// link and its round trip through our importer,
// the multi-part QR payload decoded back by zbar, the native formats, and
// full access that leaves no file readable by others.
#include "gui/profiles/import-pipeline.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/provisioning/qr-code.h"
#include "gui/provisioning/qr-payload.h"
#include "gui/provisioning/share-content.h"
#include "gui/provisioning/share-file.h"
#include "tests/gui/provisioning/qr-decode.h"
#include "tests/support/user-folders.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

namespace {

// Malformed text gives an empty object and no error, so a typo in one of the literals below shows
// up only as later mismatches.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The caller picks the seed, so a size and seed give the same bytes on every run and a failure can
// be repeated.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    // The buffer starts with undefined content, which is fine only because the loop overwrites
    // every byte with a value from 0 to 255.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// The text has two characters per random byte: 1600 bytes give 3200 hex digits.
QString randomHex(int bytes, quint32 seed)
{
    return QString::fromLatin1(randomBytes(bytes, seed).toHex());
}

// One profile serves several tests, which rely on its details: the four ssh* members are what a
// link must drop, and "Jc":4 is what tells format 3 from format 2 in formats().
const QJsonObject kOwgProfile = json(R"({"serverIpv4AddrIn":"192.0.2.10","serverPort":51820,
    "serverPublicKey":"c2QjugGlKWZ5KmfuZc8eIEovFtCfWie6JZSbyO9hBxM=","privateKey":"cHCrsxX6NT2eJUijXoOrEyv9OZFnuA0bRb5kCX6uQB==",
    "deviceIpv4Address":"10.8.2.3/32","Jc":4,"Jmin":50,"Jmax":1000,"S1":20,"S2":30,"H1":"1","H2":"2","H3":"3","H4":"4",
    "primaryDnsServer":"1.1.1.1","awgInstalled":true,"sshUser":"root","sshPassword":"pw","sshPort":22,"sshKey":"k"})");

QStringList filesBelow(const QString& root)
{
    QStringList files;
    // Hidden and system entries are listed too, so a leftover dot file anywhere below the root
    // would show in the comparison.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // QDirIterator promises no order; sorting lets two listings be compared directly.
    files.sort();
    return files;
}

// Read access for group and other gives 0x0044 under the mask, so the result is false; owner bits
// fall outside it. A path that does not exist has no permission bits and gives true, so call this
// only after the write is known to have succeeded.
bool onlyOwnerMayRead(const QString& path)
{
    // Qt's group and other bits are 0x0070 and 0x0007.
    return (QFileInfo(path).permissions() & 0x0077) == 0;
}

} // namespace

// The tests share nothing but the temporary home, which is not emptied between them. A test that
// looks at files there has to compare with its own earlier listing instead of expecting an empty
// folder.
class TestShareContent : public QObject
{
    Q_OBJECT

    QTemporaryDir home;

private slots:
    void initTestCase();

    void partSizeFitsOneCode();
    void partsDecodeBack_data();
    void partsDecodeBack();
    void payloadOfMoreThan127PartsIsRefused();
    void linkRoundTripsWithoutSsh();
    void largeAppShareHasSeveralParts();
    void formats_data();
    void formats();
    void nativeFormatsOfProtocols();
    void fullAccessLeavesNoReadableFile();
};

void TestShareContent::initTestCase()
{
    OrvoTest::isolateUserFolders(home);
}

void TestShareContent::partSizeFitsOneCode()
{
    QCOMPARE(shareQrPartSize(), 1500);
    const QString full = shareQrChunk(1, 0, QByteArray(1500, 'x'));
    // 1500 data bytes plus the 8-byte header make 1508; unpadded Base64 turns 502 groups of three
    // into 2008 characters and the last two bytes into 3, so 2011.
    QCOMPARE(full.size(), 2011);
    // A QR symbol is 17 + 4 × version modules wide. Version 33 gives 149, so the size reported
    // here counts two modules more than the symbol itself.
    QCOMPARE(qrSize(full), 151);
    QCOMPARE(qrSize(QString(3000, 'x')), 0); // beyond every version
    QVERIFY(renderQrImage(QString(3000, 'x'), 300).isNull());
}

// The sizes sit on both sides of the 1500-byte limit: 1500 still fills one part, 1501 leaves a
// single byte for a second, and 3001 does the same after two full parts.
void TestShareContent::partsDecodeBack_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("parts");
    QTest::newRow("1 byte") << 1 << 1;
    QTest::newRow("1500 bytes") << 1500 << 1;
    QTest::newRow("1501 bytes") << 1501 << 2;
    QTest::newRow("3001 bytes") << 3001 << 3;
}

// Each part's record header and data, and zbar reading the code to the exact text.
void TestShareContent::partsDecodeBack()
{
    QFETCH(int, size);
    QFETCH(int, parts);
    const QByteArray data = randomBytes(size, quint32(size));
    const QStringList chunks = qrChunks(data);
    QCOMPARE(chunks.size(), parts);
    QByteArray joined;
    for (int i = 0; i < chunks.size(); ++i) {
        const QString& text = chunks[i];
        QVERIFY(!text.contains('+') && !text.contains('/') && !text.contains('='));
        // The text has no padding, which fromBase64 accepts, but the URL alphabet must be named or
        // "-" and "_" would not decode to their values.
        const QByteArray record = QByteArray::fromBase64(text.toLatin1(), QByteArray::Base64UrlEncoding);
        // A record starts with a big-endian 16-bit number, then one byte for the part count, one
        // for the zero-based index, and a big-endian 32-bit data length; the data begins at offset
        // 8.
        QCOMPARE(qFromBigEndian<qint16>(record.constData()), qint16(1984));
        QCOMPARE(int(qint8(record[2])), parts);
        QCOMPARE(int(qint8(record[3])), i);
        const quint32 length = qFromBigEndian<quint32>(record.constData() + 4);
        // Every part but the last is full. For 3001 bytes the lengths are 1500, 1500 and 3001 -
        // 3000 = 1.
        QCOMPARE(length, quint32(i + 1 < parts ? 1500 : size - 1500 * (parts - 1)));
        QCOMPARE(record.size(), qsizetype(8 + length));
        joined += record.mid(8);
        // Four pixels for each module keep the module edges on whole pixels, so the decoder gets
        // an unscaled, sharp picture.
        const QImage image = renderQrImage(text, 4 * qrSize(text));
        QCOMPARE(image.width(), 4 * qrSize(text));
        QCOMPARE(OrvoTest::decodeQr(image), QStringList{text});
    }
    QCOMPARE(joined, data);
    // Empty input gives no parts at all, not one part with a length of zero.
    QVERIFY(qrChunks({}).isEmpty());
}

// The part count is read back as a signed byte, so 127 is the highest it can hold. That allows 127
// × 1500 = 190500 bytes; one byte more gives an empty list and an error text, never a truncated
// payload.
void TestShareContent::payloadOfMoreThan127PartsIsRefused()
{
    QString error;
    QCOMPARE(qrChunks(QByteArray(127 * 1500, 'x'), &error).size(), 127);
    QVERIFY(error.isEmpty());
    QVERIFY(qrChunks(QByteArray(127 * 1500 + 1, 'x'), &error).isEmpty());
    QCOMPARE(error, qrTooManyPartsText());
}

// A link we write carries no ssh* member and reads back to the same profile.
void TestShareContent::linkRoundTripsWithoutSsh()
{
    const ShareContent content = ShareContent::prepare(AppShareFormat, kOwgProfile, "awg", "Home");
    QVERIFY(content.configText.startsWith("orvo://"));
    for (QChar c : {u'+', u'/', u'='})
        QVERIFY(!content.configText.mid(7).contains(c));
    QJsonObject expected = kOwgProfile;
    for (const char* key : {"sshUser", "sshPassword", "sshPort", "sshKey"})
        expected.remove(key);
    QJsonObject imported;
    QString error;
    QVERIFY2(parseConfig(content.configText, imported, error), qPrintable(error));
    QCOMPARE(imported, expected);
    QCOMPARE(QJsonDocument::fromJson(content.fileText.toUtf8()).object(), expected);
    QVERIFY(!content.fileText.contains("ssh"));
    QCOMPARE(content.qrParts.size(), 1);
    QCOMPARE(content.header, QString("Connection to Home"));
    QCOMPARE(content.contentHeader, QString("File with connection settings to Home"));
    QCOMPARE(content.fileExt, QString(".json"));
    QCOMPARE(content.fileBase, QString("orvo_config"));
    // The QR part carries the compressed JSON, not the link text.
    const QByteArray record =
        QByteArray::fromBase64(content.qrParts[0].toLatin1(), QByteArray::Base64UrlEncoding);
    // This compares compressed bytes, so it holds only while prepare() packs the same members
    // through the same serialisation as packShareConfig().
    QCOMPARE(record.mid(8), packShareConfig(expected));
    QCOMPARE(OrvoTest::decodeQr(renderQrImage(content.qrParts[0], 600)), content.qrParts);
}

void TestShareContent::largeAppShareHasSeveralParts()
{
    QJsonObject profile = kOwgProfile;
    // 3200 random hex digits carry 1600 bytes of information, so compression cannot bring them
    // under the 1500-byte part, yet the result stays below 3000 and needs exactly two.
    profile.insert("I1", randomHex(1600, 7)); // hex compresses to about half
    const ShareContent content = ShareContent::prepare(AppShareFormat, profile, "awg", "Home");
    QCOMPARE(content.qrParts.size(), 2);
    QVERIFY(content.qrError.isEmpty());
}

void TestShareContent::formats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("starts");
    QTest::addColumn<bool>("qr");
    const QJsonObject ovpn = json(
        R"({"protocol":"openvpn","serverIpv4AddrIn":"192.0.2.10","ovpnTransport":"udp","ovpnServerPort":1194,
        "ovpnCaCert":"CA","ovpnClientCert":"CERT","ovpnClientKey":"KEY","ovpnTaKey":"TA"})");
    QJsonObject hugeOvpn = ovpn;
    // 3200 digits exceed what the largest QR version holds (2953 bytes), and a native config is
    // not split into parts, so this row expects text but no code.
    hugeOvpn.insert("ovpnClientCert", randomHex(1600, 3));
    const QJsonObject xray = json(R"({"protocol":"xray","serverIpv4AddrIn":"192.0.2.10","xrayServerPort":443,
        "xrayUuid":"11111111-2222-3333-4444-555555555555","xrayPublicKey":"PUB","xraySni":"www.example.com"})");
    QTest::newRow("openvpn") << 1 << ovpn << ".ovpn"
                             << "orvo_for_openvpn"
                             << "client" << true;
    QTest::newRow("openvpn too long") << 1 << hugeOvpn << ".ovpn"
                                      << "orvo_for_openvpn"
                                      << "client" << false;
    QTest::newRow("wireguard") << 2 << kOwgProfile << ".conf"
                               << "orvo_for_wireguard"
                               << "[Interface]" << true;
    QTest::newRow("owg") << 3 << kOwgProfile << ".conf"
                         << "orvo_for_owg"
                         << "[Interface]" << true;
    QTest::newRow("xray") << 4 << xray << ".json"
                          << "orvo_for_xray"
                          << "{" << true;
    // A code outside the known formats falls back to the app's own link and file names.
    QTest::newRow("unknown code") << 7 << kOwgProfile << ".json"
                                  << "orvo_config"
                                  << "orvo://" << true;
}

void TestShareContent::formats()
{
    QFETCH(int, format);
    QFETCH(QJsonObject, profile);
    QFETCH(QString, ext);
    QFETCH(QString, base);
    QFETCH(QString, starts);
    QFETCH(bool, qr);
    const ShareContent content = ShareContent::prepare(format, profile, protocolOf(profile), "Home");
    QCOMPARE(content.fileExt, ext);
    QCOMPARE(content.fileBase, base);
    QVERIFY2(content.configText.startsWith(starts), qPrintable(content.configText.left(40)));
    QVERIFY(!content.saveTitle.isEmpty());
    QCOMPARE(content.qrParts.isEmpty(), !qr);
    if (format == 4) {
        QVERIFY(content.nativeString.startsWith("vless://"));
        QCOMPARE(content.qrParts, QStringList{content.nativeString});
        return;
    }
    QVERIFY(content.nativeString.isEmpty());
    if (format >= 1 && format <= 3) {
        QCOMPARE(content.fileText, content.configText);
        if (qr) QCOMPARE(content.qrParts, QStringList{content.configText});
        // Formats 2 and 3 are built from the same profile, and only the latter may write the Jc
        // line.
        QCOMPARE(content.configText.contains("Jc = 4"), format == 3);
    }
}

void TestShareContent::nativeFormatsOfProtocols()
{
    QCOMPARE(nativeShareFormat("openvpn"), 1);
    QCOMPARE(nativeShareFormat("wireguard"), 2);
    QCOMPARE(nativeShareFormat("awg"), 3);
    QCOMPARE(nativeShareFormat("xray"), 4);
    QCOMPARE(nativeShareFormat("ipsec"), 0);
    // Protocol names are matched case-sensitively; 0 means there is no native format, which leaves
    // only the app's own.
    QCOMPARE(nativeShareFormat("Awg"), 0);
    QCOMPARE(shareableFormats("ipsec"), QList<int>{0});
    QCOMPARE(shareableFormats("openvpn"), (QList<int>{0, 1}));
    const QJsonObject onlyOvpn = json(R"({"ovpnInstalled":true,"ovpnCaCert":"CA","serverIpv4AddrIn":"a"})");
    QCOMPARE(shareableProtocols(onlyOvpn), QStringList{"openvpn"});
}

void TestShareContent::fullAccessLeavesNoReadableFile()
{
    // Taken before prepareFullAccess() so that any file it or the QR rendering creates below home
    // shows up as a difference.
    const QStringList before = filesBelow(home.path());
    const ShareContent content = ShareContent::prepareFullAccess(kOwgProfile, "Home");
    QVERIFY(content.fullAccess);
    QCOMPARE(content.header, QString("Accessing Home"));
    QCOMPARE(content.contentHeader, QString("File with accessing settings to Home"));
    QJsonObject imported;
    QString error;
    QVERIFY(parseConfig(content.configText, imported, error));
    QJsonObject known = kOwgProfile;
    known.remove("sshKey");    // no such member: the importer keeps only what it knows
    QCOMPARE(imported, known); // the password goes with full access, by design
    for (const QString& part : content.qrParts)
        QVERIFY(!renderQrImage(part, 318).isNull());
    // The QR pictures live in memory only.
    QCOMPARE(filesBelow(home.path()), before);

    const QString fresh = home.filePath("Documents/orvo_config.json");
    QDir().mkpath(home.filePath("Documents"));
    QVERIFY(writeShareFile(fresh, content));
    QVERIFY(onlyOwnerMayRead(fresh));
    QFile wide(home.filePath("Documents/old.json"));
    QVERIFY(wide.open(QIODevice::WriteOnly));
    wide.write("old");
    wide.close();
    // The read bits are added explicitly because the umask may already have created the file as
    // private, and then the next write would prove nothing about tightening an existing file.
    QVERIFY(wide.setPermissions(wide.permissions() | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(writeShareFile(wide.fileName(), content));
    QVERIFY(onlyOwnerMayRead(wide.fileName()));
    QFile back(wide.fileName());
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(back.readAll()), content.fileText);
    // The parent folder does not exist: the write fails rather than creating it, and the error
    // names the path.
    QVERIFY(!writeShareFile(home.filePath("missing/x.json"), content, &error));
    QVERIFY(error.contains("missing"));
    QVERIFY(shareSaveFilter(content).contains("*.json"));
    QVERIFY(proposedSharePath(content).endsWith("/orvo_config.json"));
}

QTEST_GUILESS_MAIN(TestShareContent)
#include "test-share-content.moc"
