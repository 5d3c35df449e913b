// The news view over a feed in a private folder: the first call makes the
// welcome item and its file; the list in file order with the card dates, the
// stored text and each item's own read flag (not the badge's seen list), as
// the file holds it at the call.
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
    // Seen on the badge: the flags stay.
    feed.markAllRead();
    QCOMPARE(items(view)[0].toObject().value("read").toBool(), false);
    // Opened as a card: its flag, saved, and read back by the next call.
    QVERIFY(feed.open(0));
    NewsFeed other(path);
    NewsView otherView(&other);
    QCOMPARE(items(otherView)[0].toObject().value("read").toBool(), true);
    // A file changed behind the feed: each call reloads it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"([{"title":"Only","date":"2026-12-02T10:00:00","text":"","read":false}])");
    file.close();
    const QJsonArray reloaded = items(view);
    QCOMPARE(reloaded.size(), 1);
    QCOMPARE(reloaded[0].toObject().value("title").toString(), "Only");
}

QTEST_MAIN(TestNewsView)
#include "test-news-view.moc"
