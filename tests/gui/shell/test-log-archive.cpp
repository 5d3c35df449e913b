// The "Save all logs" archive: its exact layout for two empty logs, the DOS
// time stamp, the CRC, and what a common ZIP tool makes of it.
#include "gui/shell/log-archive.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// ZIP stores its numbers in little-endian order, and the fields may sit at odd offsets, which this
// read allows. Nothing checks the range: the caller must keep the offset plus two bytes inside the
// data.
quint16 at16(const QByteArray& data, qsizetype offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

quint32 at32(const QByteArray& data, qsizetype offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

// Needs an unzip program on the search path. If it cannot start or takes over 30 seconds, the
// marker text comes back and exitCode keeps the value it had.
QString runUnzip(const QStringList& args, int* exitCode)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), args);
    if (!unzip.waitForFinished(30000)) return QStringLiteral("<unzip did not finish>");
    *exitCode = unzip.exitCode();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

} // namespace

class TestLogArchive : public QObject
{
    Q_OBJECT
private slots:
    void twoEmptyLogs();
    void dosStamp_data();
    void dosStamp();
    void crc_data();
    void crc();
    void unzipListsAndTests();

private:
    QTemporaryDir dir;
};

void TestLogArchive::twoEmptyLogs()
{
    const QDateTime at(QDate(2024, 3, 9), QTime(14, 30, 20));
    const QByteArray zip = logsZip(QString(), QString(), at);
    // The sum of all parts: local headers 37 + 40, central headers 53 + 56, end record 22. The
    // logs are empty, so they add nothing.
    QCOMPARE(zip.size(), 208);
    // Local headers at 0 and 37 (30 + "app.log"), central ones at 77 and 130.
    QCOMPARE(at32(zip, 0), 0x04034B50u);
    // The name follows the 30 fixed bytes of a local header directly. The second one starts at 37,
    // so its name is at 67.
    QCOMPARE(zip.mid(30, 7), QByteArray("app.log"));
    QCOMPARE(at32(zip, 37), 0x04034B50u);
    QCOMPARE(zip.mid(67, 10), QByteArray("tunnel.log"));
    QCOMPARE(at32(zip, 77), 0x02014B50u);
    // In a central header this field is the version that made the archive; in the local headers
    // checked below, the same offset holds the version needed to extract.
    QCOMPARE(at16(zip, 77 + 4), quint16(20));
    // Offset 42 of a central header points back to the entry's local header: 0 for the first, 37
    // for the second. A wrong value here would send a reader to the wrong place.
    QCOMPARE(at32(zip, 77 + 42), 0u);
    QCOMPARE(at32(zip, 130), 0x02014B50u);
    QCOMPARE(at32(zip, 130 + 42), 37u);
    for (qsizetype header : {0, 37})
        QCOMPARE(at16(zip, header + 4), quint16(10));
    // The three fields lie together in both header kinds, but start at 14 in a local header and at
    // 16 in a central one, which has an extra version field before them.
    for (qsizetype crcAt : {14, 37 + 14, 77 + 16, 130 + 16}) {
        QCOMPARE(at32(zip, crcAt), 0u);     // CRC
        QCOMPARE(at32(zip, crcAt + 4), 0u); // compressed size
        QCOMPARE(at32(zip, crcAt + 8), 0u); // size
    }
    // End record: 2 entries, 109 bytes of central directory at offset 77.
    const qsizetype end = 186;
    QCOMPARE(at32(zip, end), 0x06054B50u);
    QCOMPARE(at16(zip, end + 8), quint16(2));
    QCOMPARE(at16(zip, end + 10), quint16(2));
    // 109 is 53 + 56: each central header has 46 fixed bytes plus the name, of 7 and 10
    // characters.
    QCOMPARE(at32(zip, end + 12), 109u);
    QCOMPARE(at32(zip, end + 16), 77u);
    QCOMPARE(at16(zip, end + 20), quint16(0));
    // One clock reading: every header carries the same time and date.
    for (qsizetype stamp : {10, 37 + 10, 77 + 12, 130 + 12}) {
        QCOMPARE(at16(zip, stamp), dosTime(at.time()));
        QCOMPARE(at16(zip, stamp + 2), dosDate(at.date()));
    }
}

void TestLogArchive::dosStamp_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("halfSeconds");
    // The expected date packs the years since 1980, the month and the day as year * 512 + month *
    // 32 + day, so 2023 gives 43.
    QTest::addColumn<int>("date");
    // Seconds are stored in steps of two, so 59 becomes 29.
    QTest::newRow("last second of a day")
        << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)) << 23 << 59 << 29 << (43 * 512 + 12 * 32 + 31);
    // The earliest date the format can hold. Its year bits are zero, but month and day count from
    // 1, so the word is 33 and not 0.
    QTest::newRow("midnight 1980") << QDateTime(QDate(1980, 1, 1), QTime(0, 0, 0)) << 0 << 0 << 0
                                   << (1 * 32 + 1);
    QTest::newRow("odd second rounds down")
        << QDateTime(QDate(2025, 6, 15), QTime(7, 8, 3)) << 7 << 8 << 1 << (45 * 512 + 6 * 32 + 15);
}

void TestLogArchive::dosStamp()
{
    QFETCH(QDateTime, at);
    QFETCH(int, hours);
    QFETCH(int, minutes);
    QFETCH(int, halfSeconds);
    QFETCH(int, date);
    const QByteArray zip = logsZip(QStringLiteral("x"), QString(), at);
    const quint16 time = at16(zip, 10);
    // The time word has 5 bits of hours, 6 of minutes and 5 of half seconds. 23:59:59 is 23 * 2048
    // + 59 * 32 + 29 = 49021, and the shifts take it apart again.
    QCOMPARE(time >> 11, hours);
    QCOMPARE((time >> 5) & 0x3F, minutes);
    QCOMPARE(time & 0x1F, halfSeconds);
    QCOMPARE(int(at16(zip, 12)), date);
}

void TestLogArchive::crc_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<quint32>("crc");
    QTest::newRow("empty") << QByteArray() << 0u;
    // The well-known check input for CRC-32, so this row ties the function to the standard variant
    // that ZIP uses.
    QTest::newRow("check value") << QByteArray("123456789") << 0xCBF43926u;
    // The length must be given, or the text would end at the zero byte. Bytes above 0x7F also show
    // up a table index taken from a signed char.
    QTest::newRow("high bytes") << QByteArray("\xFF\x00\x80", 3) << 0xAC616EDFu;
}

void TestLogArchive::crc()
{
    QFETCH(QByteArray, data);
    QFETCH(quint32, crc);
    QCOMPARE(zipCrc32(data), crc);
}

// unzip reads the archive, lists both names with their byte lengths and one
// time stamp, checks the CRCs and gives back the UTF-8 texts.
void TestLogArchive::unzipListsAndTests()
{
    QVERIFY(dir.isValid());
    // The Cyrillic word takes two bytes per letter, so the byte length differs from the character
    // count. Lengths are compared in UTF-8 bytes below for that reason.
    const QString app = QStringLiteral("2024-03-09T14:30:20 подключение\r\nsecond line\r\n");
    const QString tunnel = QStringLiteral("2024-03-09T14:30:21 tunnel up\r\n");
    const QString path = dir.filePath(QStringLiteral("logs.zip"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(logsZip(app, tunnel, QDateTime(QDate(2024, 3, 9), QTime(14, 30, 21))));
    file.close();

    int code = -1;
    const QString listing = runUnzip({QStringLiteral("-l"), path}, &code);
    QCOMPARE(code, 0);
    // Four columns are wanted: length, date, time and name. The heading does not start with a
    // digit, and the total line has just three words, so neither counts as an entry.
    const QRegularExpression entry(QStringLiteral("^\\s*(\\d+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)$"),
                                   QRegularExpression::MultilineOption);
    QStringList names;
    QList<qint64> lengths;
    QSet<QString> stamps;
    for (auto it = entry.globalMatch(listing); it.hasNext();) {
        const auto match = it.next();
        lengths << match.captured(1).toLongLong();
        stamps << match.captured(2) + QLatin1Char(' ') + match.captured(3);
        names << match.captured(4);
    }
    QCOMPARE(names, (QStringList{"app.log", "tunnel.log"}));
    QCOMPARE(lengths, (QList<qint64>{app.toUtf8().size(), tunnel.toUtf8().size()}));
    // Equal stamps merge in the set, so one element means both entries show the same date and
    // time.
    QCOMPARE(stamps.size(), 1);
    // The listing is compared to the minute and from its end, which leaves open how unzip writes
    // the date.
    QVERIFY2(stamps.values().first().endsWith(QStringLiteral("14:30")), qPrintable(listing));

    runUnzip({QStringLiteral("-tq"), path}, &code);
    QCOMPARE(code, 0);
    // With -p unzip writes the content alone to standard output, so the text must match down to
    // its line ends.
    QCOMPARE(runUnzip({QStringLiteral("-p"), path, QStringLiteral("app.log")}, &code), app);
    QCOMPARE(runUnzip({QStringLiteral("-p"), path, QStringLiteral("tunnel.log")}, &code), tunnel);
}

QTEST_GUILESS_MAIN(TestLogArchive)
#include "test-log-archive.moc"
