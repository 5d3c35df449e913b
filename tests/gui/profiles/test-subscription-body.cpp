// The parts of a subscription answer: the usage header and the body of links.
#include "gui/profiles/subscription-body.h"

#include <QTest>

// Checks the two halves of reading a subscription answer with tables of rows:
// parseSubscriptionUserInfo turns the usage header into four numbers, and subscriptionBodyText
// followed by subscriptionLinks turns the body into links and a count of skipped lines. Qt Test
// runs a slot once for each row of the slot of the same name ending in _data. A new case is
// therefore a new row, with its values in the order of the columns.
class TestSubscriptionBody : public QObject
{
    Q_OBJECT

private slots:
    void userInfo_data();
    void userInfo();
    void links_data();
    void links();
};

void TestSubscriptionBody::userInfo_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QList<qint64>>("expected"); // upload, download, total, expire

    QTest::newRow("absent") << QByteArray() << QList<qint64>{0, 0, 0, 0};
    QTest::newRow("all four") << QByteArray("upload=1; download=2; total=3; expire=1893456000")
                              << QList<qint64>{1, 2, 3, 1893456000};
    // 10737418240000 does not fit in 32 bits (at most 4294967295), so the value has to be parsed
    // and kept as qint64.
    QTest::newRow("beyond 32 bits") << QByteArray("total=10737418240000")
                                    << QList<qint64>{0, 0, 10737418240000, 0};
    // A value that is no number leaves its own key at 0 and does not stop the parsing: the total
    // after it is still read, also without a space after the semicolon.
    QTest::newRow("not a number") << QByteArray("expire=soon;total=5") << QList<qint64>{0, 0, 5, 0};
    QTest::newRow("capital key ignored") << QByteArray("Expire=5;expire=7") << QList<qint64>{0, 0, 0, 7};
    QTest::newRow("last of twice") << QByteArray("expire=5;expire=9") << QList<qint64>{0, 0, 0, 9};
    // "expire" has no value and "=4" has no key, so neither sets a field. Spaces around key and
    // value are trimmed, which makes " upload = 8 " count as 8.
    QTest::newRow("parts without =") << QByteArray("expire;=4; upload = 8 ;junk")
                                     << QList<qint64>{8, 0, 0, 0};
}

void TestSubscriptionBody::userInfo()
{
    QFETCH(QByteArray, header);
    QFETCH(QList<qint64>, expected);
    const SubscriptionUsage usage = parseSubscriptionUserInfo(header);
    QCOMPARE((QList<qint64>{usage.upload, usage.download, usage.total, usage.expire}), expected);
}

void TestSubscriptionBody::links_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<int>("skipped");

    const QByteArray two = "vless://a@h.example:443\r\n\r\n  trojan://p@t.example  \r\n";
    const QStringList both{"vless://a@h.example:443", "trojan://p@t.example"};
    QTest::newRow("CRLF lines, blanks") << two << both << 0;
    QByteArray wrapped = two.toBase64();
    // The later position is filled first, so that it is not shifted by the insertion at 8.
    wrapped.insert(20, "\r\n").insert(8, '\n');
    QTest::newRow("wrapped base64") << wrapped << both << 0;
    QTest::newRow("capital schemes") << QByteArray("HY2://x@h:1\nSS://y@h:2")
                                     << QStringList{"HY2://x@h:1", "SS://y@h:2"} << 0;
    // A plain body with "://" is never decoded, even when most of it is base64.
    QTest::newRow("plain with base64 beside")
        << QByteArray(two.toBase64() + "\nvless://b@h.example") << QStringList{"vless://b@h.example"} << 0;
    // The three lines with "://" and another scheme count as skipped. "plain words" has no "://"
    // and is not counted, hence 3 and not 4.
    QTest::newRow("other schemes and paths skipped")
        << QByteArray(
               "https://x.example/a\nC://Windows/win.ini\nfile:///etc/passwd\nvmess://e30=\nplain words")
        << QStringList{"vmess://e30="} << 3;
    QTest::newRow("neither links nor base64") << QByteArray("no links at all!") << QStringList() << 0;
}

void TestSubscriptionBody::links()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, links);
    QFETCH(int, skipped);
    int counted = 0;
    QCOMPARE(subscriptionLinks(subscriptionBodyText(body), &counted), links);
    QCOMPARE(counted, skipped);
}

QTEST_GUILESS_MAIN(TestSubscriptionBody)
#include "test-subscription-body.moc"
