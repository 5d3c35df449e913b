// The log pages' logic without their widgets: the viewer's snapshot of the
// last 512 KiB, following the application log once a second, the reload after
// a clearing, and what the logging page reads on refresh.
#include "gui/base/text-translation.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/log-cleaner.h"
#include "gui/shell/log-viewer-model.h"
#include "gui/shell/logging-page-state.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the parent folder first, so a test can write a log before anything else has made its
// directory. By default the old content is replaced. True means the file opened and took every
// byte. No text mode is set, so "\r\n" reaches the disk exactly as given, and the file is closed
// on return, ready for the next poll().
bool writeFile(const QString& path, const QByteArray& data, QIODevice::OpenMode mode = QIODevice::Truncate)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | mode) && file.write(data) == data.size();
}

// Keeps the bytes already there, so the log only grows and poll() sees new lines rather than a
// cleared file.
bool appendFile(const QString& path, const QByteArray& data)
{
    return writeFile(path, data, QIODevice::Append);
}

} // namespace

// Most tests call poll() directly and never run the event loop, so the timer cannot add a tick of
// its own between two checks.
class TestLogViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void showsLastHalfMebibyte_data();
    void showsLastHalfMebibyte();
    void tailTakesWholeLines();
    void followsOnlyTheAppLog();
    void timerTailsEverySecond();
    void clearingWhileTailing();
    void loggingPageState();
    void expiryShowsOnRefresh();

private:
    QTemporaryDir root;
};

void TestLogViewer::initTestCase()
{
    QVERIFY(root.isValid());
    // Must come before init(), which clears QSettings and deletes both logs ahead of each test.
    OrvoTest::isolateUserFolders(root);
    OrvoTest::isolateFolders(root);
}

void TestLogViewer::init()
{
    // Some tests end with uiRussian set to 1; resetting it here keeps the English texts valid for
    // the next test, even after a failure midway.
    uiRussian = 0;
    QSettings().clear();
    QFile::remove(appLogPath());
    QFile::remove(tunnelLogPath());
}

void TestLogViewer::showsLastHalfMebibyte_data()
{
    QTest::addColumn<QString>("stream");
    QTest::newRow("app") << "app";
    QTest::newRow("tunnel") << "tunnel";
}

// 600,000 bytes of 100-byte lines: the line cut by the 524,288-byte limit is
// dropped, every line that starts inside it is shown.
void TestLogViewer::showsLastHalfMebibyte()
{
    QFETCH(QString, stream);
    QByteArray content;
    for (int i = 0; i < 6000; ++i)
        content += QByteArray::number(100000 + i) + ' ' + QByteArray(91, 'x') + "\r\n";
    QCOMPARE(content.size(), 600000);
    QVERIFY(writeFile(stream == "tunnel" ? tunnelLogPath() : appLogPath(), content));
    LogViewerModel model;
    model.setStream(stream);
    // The spy has to exist before pageShown(), which emits reloaded before it returns.
    QSignalSpy reloaded(&model, &LogViewerModel::reloaded);
    model.pageShown();
    QCOMPARE(reloaded.size(), 1);
    const QString text = reloaded.at(0).at(0).toString();
    QCOMPARE(model.text(), text);
    // 600,000 - 524,288 = 75,712: line 757 is cut, line 758 starts at 75,800.
    QVERIFY(text.startsWith(QStringLiteral("100758 ")));
    QCOMPARE(text.toUtf8(), content.mid(75800));
    QCOMPARE(model.title(), stream == "tunnel" ? QStringLiteral("Tunnel") : QStringLiteral("Application"));
}

void TestLogViewer::tailTakesWholeLines()
{
    QVERIFY(writeFile(appLogPath(), "first\r\n"));
    LogViewerModel model;
    model.setStream(QStringLiteral("app"));
    model.reload();
    QSignalSpy appended(&model, &LogViewerModel::appended);
    // One finished line and the start of another, in a single write.
    QVERIFY(appendFile(appLogPath(), "second\r\nthird, half writ"));
    model.poll();
    QCOMPARE(appended.size(), 1);
    QCOMPARE(appended.at(0).at(0).toString(), QStringLiteral("second"));
    model.poll(); // the half line stays back
    QCOMPARE(appended.size(), 1);
    QVERIFY(appendFile(appLogPath(), "ten\r\nfourth \xC3\xA9\r\n"));
    model.poll();
    QCOMPARE(appended.size(), 2);
    // Both lines arrive in one signal. The line ending between them stays, the last one is
    // removed, and the two bytes C3 A9 are decoded as one character.
    QCOMPARE(appended.at(1).at(0).toString(), QStringLiteral("third, half written\r\nfourth é"));
    // The position counts bytes, not characters: 7 + 8 + 21 + 11 = 47.
    QCOMPARE(model.tailPosition(), QFileInfo(appLogPath()).size());
    // The snapshot keeps its own "\r\n", and each appended chunk is joined with a further "\n",
    // hence the blank line after "first".
    QVERIFY(model.text().startsWith(QStringLiteral("first\r\n\nsecond\nthird")));
}

// Showing the tunnel stream stops the tail, the app stream starts it, leaving stops it.
void TestLogViewer::followsOnlyTheAppLog()
{
    QVERIFY(writeFile(tunnelLogPath(), "t1\r\n"));
    LogViewerModel model;
    model.setStream(QStringLiteral("app"));
    model.pageShown();
    QVERIFY(model.isFollowing());
    // init() removed the application log; a missing file reads as empty and is still followed.
    QVERIFY(model.isEmpty());
    model.setStream(QStringLiteral("tunnel"));
    model.pageShown();
    QVERIFY(!model.isFollowing());
    QCOMPARE(model.text(), QStringLiteral("t1\r\n"));
    QSignalSpy appended(&model, &LogViewerModel::appended);
    // Both logs grow, so a signal from either one would be caught.
    QVERIFY(appendFile(appLogPath(), "app line\r\n"));
    QVERIFY(appendFile(tunnelLogPath(), "t2\r\n"));
    model.poll(); // the tunnel log is never followed
    QCOMPARE(appended.size(), 0);
    model.setStream(QStringLiteral("app"));
    model.pageShown();
    QVERIFY(model.isFollowing());
    model.pageHidden();
    QVERIFY(!model.isFollowing());
}

void TestLogViewer::timerTailsEverySecond()
{
    LogViewerModel model;
    model.setStream(QStringLiteral("app"));
    model.pageShown();
    QSignalSpy appended(&model, &LogViewerModel::appended);
    QVERIFY(appendFile(appLogPath(), "2024-01-01T00:00:00 connected\r\n"));
    // wait() runs the event loop that the timer needs and returns at the first signal; 5000 ms is
    // only the upper limit. The log did not exist when the page was shown, so its first line
    // counts as appended.
    QVERIFY(appended.wait(5000));
    QCOMPARE(appended.at(0).at(0).toString(), QStringLiteral("2024-01-01T00:00:00 connected"));
    QVERIFY(!model.isEmpty());
}

// The next tick after a clearing finds the file below its tail position and
// reloads: nothing to show, the placeholder reads "No logs yet".
void TestLogViewer::clearingWhileTailing()
{
    QVERIFY(writeFile(appLogPath(), "one\r\ntwo\r\n"));
    LogViewerModel model;
    model.setStream(QStringLiteral("app"));
    model.pageShown();
    QVERIFY(!model.isEmpty());
    // There is no tunnel log here, so emptying the application log is enough for the cleaner to
    // report success.
    LogCleaner cleaner(nullptr);
    QSignalSpy done(&cleaner, &LogCleaner::finished);
    cleaner.start();
    QVERIFY(done.wait(5000));
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QSignalSpy reloaded(&model, &LogViewerModel::reloaded);
    // The tail stood at byte 10 and the file now has 0 bytes, so the poll reloads instead of
    // appending.
    model.poll();
    QCOMPARE(reloaded.size(), 1);
    QCOMPARE(reloaded.at(0).at(0).toString(), QString());
    QVERIFY(model.isEmpty());
    // Back at the start, so lines written after the clearing are read from the first byte.
    QCOMPARE(model.tailPosition(), 0);
    QCOMPARE(LogViewerModel::placeholderText(), QStringLiteral("No logs yet"));
    uiRussian = 1;
    QCOMPARE(LogViewerModel::placeholderText(), QStringLiteral("Логов пока нет"));
}

void TestLogViewer::loggingPageState()
{
    LoggingPageState empty = readLoggingPageState();
    QVERIFY(!empty.recording);
    QVERIFY(!empty.hasLogs());
    QCOMPARE(empty.stateText(), QStringLiteral("Disabled"));
    QCOMPARE(empty.appLine(), QStringLiteral("App events \u00B7 0 B"));
    QCOMPARE(empty.tunnelLine(), QStringLiteral("Connection events \u00B7 0 B"));

    // 3000 / 1024 is 2.93, shown as 3 KB. Content in one of the two logs is enough for hasLogs().
    QVERIFY(writeFile(tunnelLogPath(), QByteArray(3000, 't')));
    QSettings().setValue(QStringLiteral("loggingEnabled"), true);
    const LoggingPageState state = readLoggingPageState();
    QVERIFY(state.recording);
    QVERIFY(state.hasLogs());
    QCOMPARE(state.stateText(), QStringLiteral("Enabled"));
    QCOMPARE(state.tunnelLine(), QStringLiteral("Connection events \u00B7 3 KB"));
    QCOMPARE(state.appLine(), QStringLiteral("App events \u00B7 0 B"));
    // The state was read while the language was English; stateText() picks the language when
    // called, so no new read is needed.
    uiRussian = 1;
    QCOMPARE(state.stateText(), QStringLiteral("Включено"));
}

// After a start-up expiry the page reads recording off, the recorded app log
// is gone, and reading the state writes nothing back; the note says what went.
void TestLogViewer::expiryShowsOnRefresh()
{
    // The expiry check runs slightly later than this moment, so the full 14 days have just passed.
    const QDateTime since = QDateTime::currentDateTime().addDays(-14);
    QSettings().setValue(QStringLiteral("loggingEnabled"), true);
    QSettings().setValue(QStringLiteral("logEnableDate"), since);
    QVERIFY(writeFile(appLogPath(), "recorded\r\n"));
    QVERIFY(writeFile(tunnelLogPath(), "service\r\n"));
    QVERIFY(expireLogRecording());
    const LoggingPageState state = readLoggingPageState();
    QVERIFY(!state.recording);
    QCOMPARE(state.appSize, 0);
    QVERIFY(!QFileInfo::exists(appLogPath()));
    // "service\r\n" is 9 bytes: the expiry leaves the tunnel log alone.
    QCOMPARE(state.tunnelSize, 9);
    QVERIFY(!QSettings().value(QStringLiteral("logEnableDate")).toDateTime().isValid());
    QCOMPARE(recordingNoteText(),
             QStringLiteral("Recording turns off after 14 days and the recorded app log is deleted"));
}

QTEST_GUILESS_MAIN(TestLogViewer)
#include "test-log-viewer.moc"
