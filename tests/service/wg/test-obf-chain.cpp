// The chain tag language: what each tag parses into, sizes and writes, and
// every parse error's text.
#include "service/wg/engine/obf-chain.h"

#include <QDateTime>
#include <QTest>

using OrvoWg::ObfChain;

namespace {

QByteArray written(const ObfChain& chain, const QByteArray& payload = {})
{
    QByteArray out(int(chain.size(payload.size())), 0);
    chain.write(reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(payload.constData()),
                payload.size());
    return out;
}

} // namespace

class TestObfChain : public QObject
{
    Q_OBJECT
private slots:
    void bytesTimeAndRandom();
    void sizes_data();
    void sizes();
    void errors_data();
    void errors();
    void earlierElementsSurvive();
    void payloadElements();
    void lettersAndDigits();
    void checks();
};

void TestObfChain::bytesTimeAndRandom()
{
    std::string error;
    auto chain = ObfChain::parse("<b 0xA1B2C3><t><r 8>", &error);
    QVERIFY(chain);
    QCOMPARE(chain->size(0), uint64_t(15));
    QCOMPARE(chain->text(), std::string("<b 0xA1B2C3><t><r 8>"));
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QByteArray a = written(*chain), b = written(*chain);
    QCOMPARE(a.left(3).toHex(), QByteArray("a1b2c3"));
    const quint32 t = (quint8(a[3]) << 24) | (quint8(a[4]) << 16) | (quint8(a[5]) << 8) | quint8(a[6]);
    QVERIFY(t >= quint32(before) && t <= quint32(before) + 2);
    QVERIFY(a.mid(7) != b.mid(7)); // fresh random bytes each write
}

void TestObfChain::sizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("elements");
    QTest::addColumn<int>("size");
    QTest::newRow("r without argument") << "<r>" << 1 << 0;
    QTest::newRow("r with letters") << "<r abc>" << 1 << 0;
    QTest::newRow("r with trailing text") << "<r 12abc>" << 1 << 12;
    QTest::newRow("blanks around") << "xx< \t r \n 5  ignored >yy" << 1 << 5;
    QTest::newRow("dz 0") << "<dz 0>" << 1 << 0;
    QTest::newRow("dz 8") << "<dz 8>" << 1 << 8;
    QTest::newRow("r 65535") << "<r 65535>" << 1 << 65535;
    QTest::newRow("two r filling the limit") << "<r 65000><rc 535>" << 2 << 65535;
    QTest::newRow("plus sign") << "<rd +3>" << 1 << 3;
    QTest::newRow("b with capital 0X") << "<b 0Xff00>" << 1 << 2;
    QTest::newRow("b without prefix") << "<b abcd>" << 1 << 2;
    QTest::newRow("unknown tag after good one") << "<r 4><q>" << 1 << 4;
}

void TestObfChain::sizes()
{
    QFETCH(QString, text);
    QFETCH(int, elements);
    QFETCH(int, size);
    std::string error;
    auto chain = ObfChain::parse(text.toStdString(), &error);
    QVERIFY(chain);
    QVERIFY(error.empty());
    QCOMPARE(int(chain->elementCount()), elements);
    QCOMPARE(chain->size(0), uint64_t(size));
    QCOMPARE(written(*chain).size(), size);
}

void TestObfChain::errors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("b 0x alone") << "<b 0x>"
                                << "b: empty argument";
    QTest::newRow("b without argument") << "<b>"
                                        << "b: empty argument";
    QTest::newRow("b odd") << "<b abc>"
                           << "b: odd amount of symbols";
    QTest::newRow("b zz") << "<b zz>"
                          << "b: invalid hex";
    QTest::newRow("b 0x0x12") << "<b 0x0x12>"
                              << "b: invalid hex";
    QTest::newRow("unknown") << "<q>"
                             << "unknown tag <q>";
    QTest::newRow("case matters") << "<B 00>"
                                  << "unknown tag <B>";
    QTest::newRow("never closed") << "<r 4"
                                  << "missing enclosing >";
    QTest::newRow("r negative") << "<r -3>"
                                << "r: negative length";
    QTest::newRow("rc negative") << "<rc -1>"
                                 << "rc: negative length";
    QTest::newRow("rd negative") << "<rd -2147483649>"
                                 << "rd: negative length";
    QTest::newRow("dz 9") << "<dz 9>"
                          << "dz: length must be 0..8";
    QTest::newRow("dz -1") << "<dz -1>"
                           << "dz: length must be 0..8";
    QTest::newRow("r too long") << "<r 65536>"
                                << "r: length above 65535";
    QTest::newRow("rc clamped huge") << "<rc 99999999999>"
                                     << "rc: length above 65535";
    QTest::newRow("sum too long") << "<r 65535><b 00>"
                                  << "chain longer than 65535 bytes";
    QTest::newRow("many r too long") << QString("<r 60000>").repeated(100) << "chain longer than 65535 bytes";
    QTest::newRow("last error wins") << "<q><r -1>"
                                     << "r: negative length";
}

void TestObfChain::errors()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    std::string why = "untouched";
    QVERIFY(!ObfChain::parse(text.toStdString(), &why));
    QCOMPARE(QString::fromStdString(why), error);
}

void TestObfChain::earlierElementsSurvive()
{
    std::string why;
    auto chain = ObfChain::parse("<b 0102><r 4", &why);
    QVERIFY(chain);
    QCOMPARE(chain->size(0), uint64_t(2));
    // No tag at all: no chain and no error.
    why.clear();
    QVERIFY(!ObfChain::parse("plain text > here", &why));
    QVERIFY(why.empty());
    QVERIFY(!ObfChain::parse("<q>", nullptr));
}

void TestObfChain::payloadElements()
{
    auto chain = ObfChain::parse("<d><ds><dz 2>", nullptr);
    QVERIFY(chain);
    const QByteArray payload = QByteArray::fromHex("0102030405");
    QCOMPARE(chain->size(5), uint64_t(14));
    QCOMPARE(written(*chain, payload),
             QByteArray::fromHex("0102030405") + "AQIDBAU" + QByteArray::fromHex("0005"));
    // base64 of every tail length, and the payload share each element claims.
    auto ds = ObfChain::parse("<ds>", nullptr);
    QCOMPARE(written(*ds, "a"), QByteArray("YQ"));
    QCOMPARE(written(*ds, "ab"), QByteArray("YWI"));
    QCOMPARE(written(*ds, "abc"), QByteArray("YWJj"));
    QCOMPARE(ds->element(0).payloadSize(7), size_t(5));
    QCOMPARE(chain->element(0).payloadSize(9), size_t(9));
    QCOMPARE(chain->element(2).payloadSize(9), size_t(0));
    QCOMPARE(written(*ObfChain::parse("<dz 8>", nullptr), QByteArray(300, 'x')).toHex(),
             QByteArray("000000000000012c"));
}

void TestObfChain::lettersAndDigits()
{
    const QByteArray letters = written(*ObfChain::parse("<rc 1000>", nullptr));
    const QByteArray digits = written(*ObfChain::parse("<rd 1000>", nullptr));
    for (char c : letters)
        QVERIFY2((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'), letters.constData());
    for (char c : digits)
        QVERIFY(c >= '0' && c <= '9');
    QVERIFY(letters.count(letters[0]) < 200);
}

void TestObfChain::checks()
{
    auto chain = ObfChain::parse("<b f00d><rc 3><rd 2><d>", nullptr);
    const auto u = [](const char* s) { return reinterpret_cast<const uint8_t*>(s); };
    QVERIFY(chain->element(0).check(nullptr, u("\xf0\x0d"), 2));
    QVERIFY(!chain->element(0).check(nullptr, u("\xf0\x0e"), 2));
    QVERIFY(chain->element(1).check(nullptr, u("aZq"), 3));
    QVERIFY(!chain->element(1).check(nullptr, u("a1q"), 3));
    QVERIFY(chain->element(2).check(nullptr, u("42"), 2));
    QVERIFY(!chain->element(2).check(nullptr, u("4x"), 2));
    uint8_t out[3] = {};
    QVERIFY(chain->element(3).check(out, u("xyz"), 3));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 3), QByteArray("xyz"));
}

QTEST_GUILESS_MAIN(TestObfChain)
#include "test-obf-chain.moc"
