// The news view and commands over a feed in a private folder: the first call
// makes the welcome item and its file, the list in file order with the card
// dates and read flags, one item opened (saved once), and marking all seen
// leaving the flags alone.
#include "gui/bridge/news-view.h"
#include "gui/settings/news-feed.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestNewsView : public QObject
{
    Q_OBJECT

    QTemporaryDir home;

    QJsonArray items(NewsView& view)
    {
        const QString json = view.newsJson();
        if (json.contains('\n')) return {};
        return QJsonDocument::fromJson(json.toUtf8()).array();
    }

private slots:
    void initTestCase();
    void init();
    void welcomeOnFirstCall();
    void listReadAndMarkAll();
};

void TestNewsView::initTestCase()
{
    OrvoTest::isolateUserFolders(home);
    QCoreApplication::setOrganizationName("ORVO");
    QCoreApplication::setApplicationName("orvo-gui");
}

void TestNewsView::init()
{
    QSettings().clear();
}

void TestNewsView::welcomeOnFirstCall()
{
    NewsFeed feed(home.filePath("welcome/news.json"));
    QDir().mkpath(home.filePath("welcome"));
    NewsView view(&feed);
    const QJsonArray list = items(view);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0]["title"].toString(), NewsFeed::welcomeTitle());
    QCOMPARE(list[0]["read"].toBool(true), false);
    QCOMPARE(list[0].toObject().keys(), (QStringList{"date", "read", "text", "title"}));
    QVERIFY(QFile::exists(feed.filePath()));
    QCOMPARE(view.unreadCount(), 1);
}

void TestNewsView::listReadAndMarkAll()
{
    const QString path = home.filePath("news.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"([{"title":"Second","date":"2026-12-01T09:05:00","text":"<b>two</b>","read":false},
                  {"title":"First","date":"2026-11-30T18:00:00","text":"one","read":true}])");
    file.close();
    NewsFeed feed(path);
    NewsView view(&feed);
    const QJsonArray list = items(view);
    QCOMPARE(list.size(), 2);
    QCOMPARE(
        list[0].toObject(),
        (QJsonObject{
            {"title", "Second"}, {"date", "01.12.2026 09:05"}, {"text", "<b>two</b>"}, {"read", false}}));
    QCOMPARE(list[1].toObject().value("read").toBool(), true);
    QVERIFY(!view.read(-1));
    QVERIFY(!view.read(2));
    QVERIFY(view.read(0));
    // Saved: a fresh feed on the file sees it.
    NewsFeed reread(path);
    reread.load();
    QVERIFY(reread.items().at(0).read);
    // Already read: announced, nothing written (the file changed behind the feed stays so).
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"([{"title":"Second","date":"2026-12-01T09:05:00","text":"<b>two</b>","read":false}])");
    file.close();
    QVERIFY(view.read(0));
    reread.load();
    QVERIFY(!reread.items().at(0).read);
    // Opening does not count as seen; marking all does, and leaves the flags.
    QCOMPARE(view.unreadCount(), 2);
    view.markAllRead();
    QCOMPARE(view.unreadCount(), 0);
    QCOMPARE(feed.items().at(0).read, true);
}

QTEST_MAIN(TestNewsView)
#include "test-news-view.moc"
