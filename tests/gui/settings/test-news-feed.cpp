// The local news feed: the first start's welcome item, the file's form, the
// two read markers and the badge, re-wording of the welcome item, dropped
// items, and saves that replace the file whole.
#include "gui/settings/news-feed.h"
#include "tests/gui/settings/settings-store.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty bytes, the same as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folder first, since a test may write before the feed has ever saved there. Opening
// with WriteOnly drops the old contents.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

} // namespace

// An item carries its own read mark in the file, while the badge counts item ids missing from
// "newsRead" in the settings. The tests move one of the two and check that the other stays, so
// both records have to be cleared between tests.
class TestNewsFeed : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void firstStartWritesTheWelcomeItem();
    void badgeFromOneUnreadToAllRead();
    void openingACardMarksItReadOnce();
    void welcomeItemInTheInterfaceLanguage();
    void invalidItemsAreDropped();
    void fileThatIsNoArray_data();
    void fileThatIsNoArray();
    void sharedIdsAndOrder();
    void unwritableFolderFailsQuietly();

private:
    QTemporaryDir root;
    QString path;
};

void TestNewsFeed::initTestCase()
{
    QVERIFY(root.isValid());
    SettingsTest::useStoreIn(root);
    // Asked for only after the store is redirected, so that the path falls inside root. The check
    // on the next line matters because init() deletes this file.
    path = NewsFeed::defaultFilePath();
    QVERIFY(path.startsWith(root.path()));
    QVERIFY(path.endsWith("/orvo-gui/news.json"));
}

void TestNewsFeed::init()
{
    SettingsTest::emptyStore();
    // A file left by the previous test would be loaded in place of a first start, and no welcome
    // item would be made.
    QFile::remove(path);
}

void TestNewsFeed::firstStartWritesTheWelcomeItem()
{
    NewsFeed feed;
    // Set before load(), which stamps the new item. The 640 milliseconds are there to show that
    // dates are kept to whole seconds.
    feed.setClock([] { return QDateTime(QDate(2026, 11, 21), QTime(9, 30, 15, 640)); });
    feed.load();
    QCOMPARE(feed.items().size(), 1);
    const NewsItem& item = feed.items().first();
    QCOMPARE(item.title, QStringLiteral("Welcome to ORVO"));
    QVERIFY(item.welcome);
    QVERIFY(!item.read);
    // The id is the title and the date text joined by "|", so a change of either makes it a
    // different item for the badge.
    QCOMPARE(item.id(), QStringLiteral("Welcome to ORVO|2026-11-21T09:30:15"));
    QCOMPARE(item.cardDate(), QStringLiteral("21.11.2026 09:30"));

    const QJsonDocument document = QJsonDocument::fromJson(readAll(path));
    QVERIFY(document.isArray());
    QCOMPARE(document.array().size(), 1);
    const QJsonObject object = document.array().first().toObject();
    // QJsonObject returns its keys sorted, so this checks which keys exist, not their order in the
    // file.
    QCOMPARE(object.keys(), (QStringList{"date", "read", "text", "title", "welcome"}));
    QCOMPARE(object.value("date").toString(), QStringLiteral("2026-11-21T09:30:15"));
    QCOMPARE(object.value("read"), QJsonValue(false));
    QCOMPARE(object.value("welcome"), QJsonValue(true));
    QVERIFY(object.value("text").toString().endsWith("Thank you for being with us!"));
    QVERIFY(readAll(path).startsWith("[\n    {\n"));

    // Loading again reads the file; the id stays.
    NewsFeed again;
    // This feed has no fixed clock, so an equal id proves that the date came from the file.
    again.load();
    QCOMPARE(again.items().size(), 1);
    QCOMPARE(again.items().first().id(), item.id());
}

void TestNewsFeed::badgeFromOneUnreadToAllRead()
{
    NewsFeed feed;
    feed.load();
    QCOMPARE(feed.unreadCount(), 1);
    QCOMPARE(feed.badgeText(), QStringLiteral("1 unread"));
    const QByteArray before = readAll(path);
    feed.markAllRead();
    QCOMPARE(feed.badgeText(), QStringLiteral("All read"));
    // The badge has its own record; the card keeps its dot and the file stays.
    QVERIFY(!feed.items().first().read);
    QCOMPARE(readAll(path), before);
    // The ids of all shown items go to the settings, which is how the badge can be cleared without
    // rewriting the news file.
    QCOMPARE(QSettings().value("newsRead").toStringList(), QStringList{feed.items().first().id()});
    QCOMPARE(NewsFeed::badgeText(3), QStringLiteral("3 unread"));
    // Later tests expect the English texts, so this has to be back at 0 before they run.
    uiRussian = 1;
    QCOMPARE(NewsFeed::badgeText(0), QStringLiteral("Все прочитаны"));
}

void TestNewsFeed::openingACardMarksItReadOnce()
{
    NewsFeed feed;
    feed.load();
    // An index past the end is refused; the feed holds one item.
    QVERIFY(!feed.open(5));
    QVERIFY(feed.open(0));
    QVERIFY(feed.items().first().read);
    QCOMPARE(QJsonDocument::fromJson(readAll(path)).array().first().toObject().value("read"),
             QJsonValue(true));
    // With the file gone, a needless second write would show up as the file existing again.
    QFile::remove(path);
    QVERIFY(!feed.open(0)); // already read: the file is not written again
    QVERIFY(!QFile::exists(path));
    // Opening a card sets only its own read mark. The badge goes by "newsRead", which is still
    // empty, so it keeps counting the item.
    QCOMPARE(feed.unreadCount(), 1);
}

void TestNewsFeed::welcomeItemInTheInterfaceLanguage()
{
    // There is no "welcome" key here: the item is recognised by its Russian title and then given
    // the English title and text. Its date and read mark are kept, including the "Z" of the date
    // text.
    writeFile(path, R"([{"title": "Добро пожаловать в ORVO", "date": "2026-01-02T03:04:05Z", "text": "старый",
                          "read": true}])");
    NewsFeed feed;
    feed.load();
    QCOMPARE(feed.items().size(), 1);
    NewsItem item = feed.items().first();
    QCOMPARE(item.title, QStringLiteral("Welcome to ORVO"));
    QVERIFY(item.text.startsWith("ORVO is your personal VPN."));
    QVERIFY(item.welcome);
    QVERIFY(item.read);
    QCOMPARE(item.dateText(), QStringLiteral("2026-01-02T03:04:05Z"));
    QVERIFY(feed.save());
    const QJsonObject object = QJsonDocument::fromJson(readAll(path)).array().first().toObject();
    QCOMPARE(object.value("welcome"), QJsonValue(true));
    QCOMPARE(object.value("title").toString(), QStringLiteral("Welcome to ORVO"));

    feed.markAllRead();
    QCOMPARE(feed.unreadCount(), 0);
    uiRussian = 1;
    // Loading again re-words the item for the new language. Its id begins with the title, so the
    // stored "Welcome to ORVO|..." no longer matches.
    feed.load();
    QCOMPARE(feed.items().first().title, QStringLiteral("Добро пожаловать в ORVO"));
    // Re-worded, the welcome item counts as unread for the badge again.
    QCOMPARE(feed.unreadCount(), 1);
}

void TestNewsFeed::invalidItemsAreDropped()
{
    // Of the seven entries only the first and the last survive: a title must be a non-empty string
    // and the date must parse.
    writeFile(path, R"([
        {"title": "Release 0.8", "date": "2026-03-01T10:00:00", "text": "<b>New</b>"},
        {"title": "", "date": "2026-03-02T10:00:00"},
        {"title": "No date"},
        {"title": "Bad date", "date": "yesterday"},
        "not an object",
        {"title": 5, "date": "2026-03-03T10:00:00"},
        {"title": "Typed oddly", "date": "2026-03-04T10:00:00", "read": "yes", "text": 7}
    ])");
    NewsFeed feed;
    feed.load();
    QCOMPARE(feed.items().size(), 2);
    QCOMPARE(feed.items()[0].text, QStringLiteral("<b>New</b>"));
    QCOMPARE(feed.items()[1].title, QStringLiteral("Typed oddly"));
    // Wrong types in the optional fields do not drop an item: "yes" counts as unread and 7 as an
    // empty text.
    QVERIFY(!feed.items()[1].read);
    QVERIFY(feed.items()[1].text.isEmpty());
    QVERIFY(!feed.items()[0].toJson().contains("welcome"));
    QVERIFY(feed.open(1));
    // Opening saves the feed from memory, so the five dropped entries are gone from the file as
    // well.
    QCOMPARE(QJsonDocument::fromJson(readAll(path)).array().size(), 2);
}

void TestNewsFeed::fileThatIsNoArray_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty array") << QByteArray("[]");
    QTest::newRow("object") << QByteArray(R"({"title": "Welcome to ORVO"})");
    QTest::newRow("no JSON") << QByteArray("news");
}

void TestNewsFeed::fileThatIsNoArray()
{
    QFETCH(QByteArray, bytes);
    writeFile(path, bytes);
    NewsFeed feed;
    feed.load();
    // Only a missing file brings the welcome item. One that exists but yields no items gives an
    // empty feed, even when the object carries the welcome title, and load() leaves its bytes
    // untouched.
    QVERIFY(feed.items().isEmpty());
    QCOMPARE(feed.badgeText(), QStringLiteral("All read"));
    QCOMPARE(readAll(path), bytes);
    QCOMPARE(NewsFeed::emptyText(), QStringLiteral("No news yet"));
}

void TestNewsFeed::sharedIdsAndOrder()
{
    writeFile(path, R"([
        {"title": "B", "date": "2026-05-01T00:00:00"},
        {"title": "A", "date": "2026-01-01T00:00:00"},
        {"title": "B", "date": "2026-05-01T00:00:00", "read": true}
    ])");
    NewsFeed feed;
    feed.load();
    QCOMPARE(feed.items()[0].title, QStringLiteral("B"));
    QCOMPARE(feed.items()[1].title, QStringLiteral("A"));
    // The two entries titled B share one id, yet each is counted. The read mark in the file makes
    // no difference here.
    QCOMPARE(feed.unreadCount(), 3);
    QSettings().setValue("newsRead", QStringList{"B|2026-05-01T00:00:00", "gone|2020-01-01T00:00:00"});
    // The one stored id covers both B items, leaving A.
    QCOMPARE(feed.unreadCount(), 1);
    feed.markAllRead();
    // Only the missing id is appended: B is not stored twice, and the id of an item no longer in
    // the feed stays.
    QCOMPARE(QSettings().value("newsRead").toStringList(),
             (QStringList{"B|2026-05-01T00:00:00", "gone|2020-01-01T00:00:00", "A|2026-01-01T00:00:00"}));
}

void TestNewsFeed::unwritableFolderFailsQuietly()
{
    const QString blocker = root.filePath("blocker");
    // A plain file now has the name the folder would need, so the folder cannot be created. The
    // welcome item still exists in memory.
    writeFile(blocker, "a file where the folder should be");
    NewsFeed feed(blocker + "/news.json");
    feed.load();
    QCOMPARE(feed.items().size(), 1);
    QString error;
    QVERIFY(!feed.save(&error));
    QVERIFY(!error.isEmpty());
    // Saves leave no temporary file behind.
    NewsFeed normal;
    normal.load();
    QVERIFY(normal.open(0));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be found.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"news.json"});
}

QTEST_GUILESS_MAIN(TestNewsFeed)
#include "test-news-feed.moc"
