// The subscriptions page's rows and the progress of the fetches under way.
#include "gui/base/text-translation.h"
#include "gui/profiles/subscription-list-rows.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTest>
#include <QTranslator>

// Checks the texts of the subscriptions page. subscriptionListRows turns saved records into rows
// with a detail line, and SubscriptionFetches follows running fetches from started through
// progressed and staged to finished, wording their state on request. The expected texts are mostly
// English, so the plural forms are loaded once before the tests, and uiRussian goes back to 0
// before each test function and data row.
class TestSubscriptionListRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { uiRussian = 0; }
    void rows_data();
    void rows();
    void fetchesInProgress();

private:
    // installTranslator keeps a pointer and no copy, so the translator has to live as long as the
    // tests use it.
    QTranslator plurals;
};

// The English plural forms, as the program loads them at start.
void TestSubscriptionListRows::initTestCase()
{
    // When this fails, Qt Test skips the test functions, so no row is compared against texts
    // without their plural forms.
    QVERIFY(plurals.load(translationFilePath(QStringLiteral(ORVO_BIN_DIR), QStringLiteral("en"))));
    QCoreApplication::installTranslator(&plurals);
}

void TestSubscriptionListRows::rows_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("detail");
    // The day depends on the time zone: this second is midnight UTC on 1 January 2030, and still
    // 31.12.2029 further west. The expected text is therefore built in local time.
    const QString until = QDateTime::fromSecsSinceEpoch(1893456000).toLocalTime().toString("dd.MM.yyyy");
    QTest::newRow("no end date") << QByteArray(R"({"id":"17","serverPaths":["a","b"],"expire":0})") << "17"
                                 << "2 servers";
    QTest::newRow("end date") << QByteArray(R"({"id":"17","serverPaths":["a"],"expire":1893456000})") << "17"
                              << "1 server · until " + until;
    // The numeric id is beyond 32 bits and must come out as plain digits. The absent serverPaths
    // counts as 0 servers.
    QTest::newRow("end date as text, id as number")
        << QByteArray(R"({"id":1700000000123,"expire":"1893456000"})") << "1700000000123"
        << "0 servers · until " + until;
    QTest::newRow("end date not a number")
        << QByteArray(R"({"id":"1","serverPaths":[],"expire":"soon"})") << "1"
        << "0 servers";
}

void TestSubscriptionListRows::rows()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, id);
    QFETCH(QString, detail);
    QJsonObject object = QJsonDocument::fromJson(record).object();
    object.insert("name", "Home");
    object.insert("url", "https://sub.example.com/a");
    const QList<SubscriptionListRow> rows = subscriptionListRows({object});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().id, id);
    QCOMPARE(rows.first().name, QStringLiteral("Home"));
    QCOMPARE(rows.first().url, QStringLiteral("https://sub.example.com/a"));
    QCOMPARE(rows.first().detail, detail);
}

void TestSubscriptionListRows::fetchesInProgress()
{
    const QString a = "https://a.example/s", b = "https://b.example/s";
    SubscriptionFetches fetches;
    fetches.finished(a); // refused before it started: nothing to end
    QCOMPARE(fetches.count(), 0);
    QVERIFY(fetches.text().isEmpty());

    fetches.started(a);
    QCOMPARE(fetches.text(), QStringLiteral("Fetching subscription…"));
    // A total of 0 means the size is not known: total() gives -1 and the text has no "of" part.
    // 1536 bytes are 1.5 KB, shown rounded as 2 KB.
    fetches.progressed(a, 1536, 0);
    QCOMPARE(fetches.total(), -1);
    QCOMPARE(fetches.text(), QStringLiteral("Fetching subscription… 2 KB"));
    fetches.progressed(a, 24 * 1024, 3 * 1024 * 1024);
    QCOMPARE(fetches.text(), QStringLiteral("Fetching subscription… 24 KB of 3.0 MB"));
    QCOMPARE(fetches.stagedTotal(), 0);
    fetches.staged(b, 1, 2); // not started: nothing to follow
    QCOMPARE(fetches.stagedTotal(), 0);
    // A staged total above 0 switches the text from bytes to servers, even before the first one is
    // written.
    fetches.staged(a, 0, 5000); // the answer is in, its servers are being written
    QCOMPARE(fetches.text(), QStringLiteral("Updating… 0/5000"));
    fetches.staged(a, 1200, 5000);
    QCOMPARE(fetches.text(), QStringLiteral("Updating… 1200/5000"));
    QCOMPARE(fetches.stagedDone(), 1200);
    QCOMPARE(fetches.stagedTotal(), 5000);
    // The text is worded at each call, so the same state follows a change of language.
    uiRussian = 1;
    QCOMPARE(fetches.text(), QStringLiteral("Обновляем… 1200/5000"));
    uiRussian = 0;

    // Starts are counted, not addresses: a twice and b once make 3, and a stays in progress until
    // it has finished twice.
    fetches.started(a); // the same one twice at once
    fetches.started(b);
    QCOMPARE(fetches.count(), 3);
    QCOMPARE(fetches.text(), QStringLiteral("Fetching 3 subscriptions…"));
    QCOMPARE(fetches.total(), -1); // b has not told its size
    fetches.finished(a);
    QVERIFY(fetches.isFetching(a));
    fetches.finished(a);
    QVERIFY(!fetches.isFetching(a));
    // With a gone the sums cover b alone, 10 of 100 bytes.
    fetches.progressed(b, 10, 100);
    QCOMPARE(fetches.received(), 10);
    QCOMPARE(fetches.total(), 100);
    fetches.finished(b);
    QCOMPARE(fetches.count(), 0);
}

QTEST_GUILESS_MAIN(TestSubscriptionListRows)
#include "test-subscription-list-rows.moc"
