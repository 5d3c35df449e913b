// "Clear all logs": the application log is emptied here, the tunnel log by the
// service on "cleanlogs"; each is checked afterwards, and a clearing that did
// not take never reads "Logs have been cleaned up".
#include "gui/base/text-translation.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/log-cleaner.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The parent folder is made first, since opening a file for writing does not create it. A short
// write counts as a failure.
bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Stands for the IPC client and the service behind it.
class FakeService : public ServiceLogSender
{
public:
    enum class Answer
    {
        Clears,      // truncates, then writes its "logs cleaned" line, a little later
        Ignores,     // takes the command and does nothing
        Unreachable, // the command cannot be sent
    };
    Answer answer = Answer::Clears;
    // Counts attempts, including those answered with Unreachable, so 0 means that the cleaner
    // never asked.
    int commands = 0;

    bool sendCleanLogs(QString* error) override
    {
        ++commands;
        if (answer == Answer::Unreachable) {
            *error = QStringLiteral("not connected");
            return false;
        }
        if (answer == Answer::Clears) {
            // The write happens later, from the event loop, so the log is still full when
            // sendCleanLogs() returns. The lambda captures nothing and does not depend on this
            // object still being alive.
            QTimer::singleShot(250,
                               [] { writeFile(tunnelLogPath(), "2024-01-01T00:00:00 logs cleaned\r\n"); });
        }
        // True says that the command was sent, not that the log was cleared: Ignores gets here
        // too.
        return true;
    }
};

struct Outcome
{
    bool ok = false;
    QString message;
};

// Runs one clearing to its end. wait() counts only signals that arrive while it waits, so
// finished() has to come from the event loop after start() has returned.
Outcome clearAll(ServiceLogSender* service)
{
    LogCleaner cleaner(service);
    QSignalSpy done(&cleaner, &LogCleaner::finished);
    cleaner.start();
    // The extra five seconds let the cleaner's own wait for the service run out first, so a silent
    // service gives its real message and not "<no outcome>". A second finished() during the wait
    // also fails.
    if (!done.wait(LogCleaner::kServiceWaitMs + 5000) || done.size() != 1) return {false, "<no outcome>"};
    return {done.at(0).at(0).toBool(), done.at(0).at(1).toString()};
}

} // namespace

class TestLogCleaner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void clearsBoth();
    void onlyTunnelLog();
    void nothingThere();
    void failures_data();
    void failures();
    void russianTexts();

private:
    QTemporaryDir root;
};

void TestLogCleaner::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateUserFolders(root);
    OrvoTest::isolateFolders(root);
}

void TestLogCleaner::init()
{
    uiRussian = 0;
    // A row of failures() puts a folder where the log file belongs. QFile::remove cannot delete
    // that, so the folder goes first; if the path is a file or absent, this call does nothing.
    QDir(appLogPath()).removeRecursively();
    QFile::remove(appLogPath());
    QFile::remove(tunnelLogPath());
}

void TestLogCleaner::clearsBoth()
{
    QVERIFY(writeFile(appLogPath(), "app\r\n"));
    QVERIFY(writeFile(tunnelLogPath(), QByteArray(5000, 't') + "\r\n"));
    FakeService service;
    const Outcome outcome = clearAll(&service);
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    QCOMPARE(outcome.message, QStringLiteral("Logs have been cleaned up"));
    QCOMPARE(service.commands, 1);
    QCOMPARE(QFileInfo(appLogPath()).size(), 0); // emptied, not deleted
    // The size of a missing file also reads as 0, so the check above needs this one beside it.
    QVERIFY(QFileInfo::exists(appLogPath()));
    QCOMPARE(readFile(tunnelLogPath()), QStringLiteral("2024-01-01T00:00:00 logs cleaned\r\n"));
}

// A service line longer than the old log still counts: what matters is that
// the old content is gone.
void TestLogCleaner::onlyTunnelLog()
{
    QVERIFY(writeFile(tunnelLogPath(), "up\r\n"));
    FakeService service;
    const Outcome outcome = clearAll(&service);
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    // Clearing must not create an application log that was not there.
    QVERIFY(!QFileInfo::exists(appLogPath()));
}

void TestLogCleaner::nothingThere()
{
    FakeService service;
    // An unreachable service would turn the outcome into a failure if it were asked. With no
    // tunnel log there is nothing to ask for, and the clearing succeeds.
    service.answer = FakeService::Answer::Unreachable;
    const Outcome outcome = clearAll(&service);
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    QCOMPARE(service.commands, 0);
    QVERIFY(!QFileInfo::exists(appLogPath()));
}

void TestLogCleaner::failures_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("appLogIsFolder");
    QTest::addColumn<QString>("reason");
    // The words in brackets are the error text set by FakeService, so this row also checks that it
    // reaches the user's message.
    QTest::newRow("service unreachable")
        << int(FakeService::Answer::Unreachable) << false
        << "the service cannot be reached to clear the tunnel log (not connected)";
    QTest::newRow("service keeps its log")
        << int(FakeService::Answer::Ignores) << false << "the service did not clear the tunnel log";
    // A folder at the log's path makes opening it as a file fail. The service does its part in
    // this row, yet one failed half must make the whole outcome a failure.
    QTest::newRow("app log cannot be opened")
        << int(FakeService::Answer::Clears) << true << "the app log cannot be emptied";
}

void TestLogCleaner::failures()
{
    QFETCH(int, answer);
    QFETCH(bool, appLogIsFolder);
    QFETCH(QString, reason);
    QVERIFY(writeFile(tunnelLogPath(), "kept line\r\n"));
    if (appLogIsFolder)
        QVERIFY(QDir().mkpath(appLogPath()));
    else
        QVERIFY(writeFile(appLogPath(), "app\r\n"));
    FakeService service;
    service.answer = FakeService::Answer(answer);
    const Outcome outcome = clearAll(&service);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.message.startsWith(QStringLiteral("Logs were not cleared: ")),
             qPrintable(outcome.message));
    QVERIFY2(outcome.message.contains(reason), qPrintable(outcome.message));
    QVERIFY(!outcome.message.contains(QStringLiteral("cleaned up")));
    // With Clears the service may replace the tunnel log, so its content is checked just for the
    // two other answers, where the old line must survive.
    if (answer != int(FakeService::Answer::Clears))
        QCOMPARE(readFile(tunnelLogPath()), QStringLiteral("kept line\r\n"));
}

void TestLogCleaner::russianTexts()
{
    uiRussian = 1;
    QVERIFY(writeFile(tunnelLogPath(), "x\r\n"));
    FakeService service;
    service.answer = FakeService::Answer::Unreachable;
    const Outcome failed = clearAll(&service);
    QCOMPARE(failed.message,
             QStringLiteral("Логи не очищены: служба недоступна, лог туннеля не очищен (not connected)"));
    // Without the tunnel log the same unreachable service is no longer needed, so the second run
    // succeeds as in nothingThere().
    QFile::remove(tunnelLogPath());
    QCOMPARE(clearAll(&service).message, QStringLiteral("Логи очищены"));
    const ClearLogsQuestion question = clearLogsQuestion();
    QCOMPARE(question.title, QStringLiteral("Очистить все логи?"));
    QCOMPARE(question.confirm, QStringLiteral("Очистить"));
    QCOMPARE(question.cancel, QStringLiteral("Отменить"));
}

QTEST_GUILESS_MAIN(TestLogCleaner)
#include "test-log-cleaner.moc"
