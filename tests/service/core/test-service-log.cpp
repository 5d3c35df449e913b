// The shared daemon log: line format, roll-over, many writers, access grant;
// and the warning line of the server modes' log sink.
#include "platform/file-access.h"
#include "service/core/service-log-sink.h"
#include "service/core/service-log.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the daemon log against real files in a throwaway folder and reads back the bytes that land
// there. The slot run before each test points the service's folders at a new temporary directory,
// so a test can put padding, a link or no folder at all where the log belongs. Roll-over and
// clearing are judged by the log together with its older generation, the same path plus ".1". A
// missing file reads as empty here, so tests that care about existence ask for it separately. The
// sink test looks at no file: it swaps the Qt message handler and inspects what arrives.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's content with exactly these bytes. A failed check returns from this helper
// alone: the test is marked as failed, but its remaining lines still run.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Matches one line with its line ending already cut off; capture 1 is the text after the date-time
// and the blank.
const QRegularExpression kLine(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d (.*)$"));

} // namespace

class TestServiceLog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void lineFormat();
    void rollOver_data();
    void rollOver();
    void rotateLogFile_data();
    void rotateLogFile();
    void manyThreadsNeverInterleave();
    void clearingEmptiesBothGenerations();
    void clearingLeavesLinksAndMissingFiles();
    void lineDropped_data();
    void lineDropped();
    void grantOnMissingFile();
    void grantLetsUsersWrite();
    void sinkWarning_data();
    void sinkWarning();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString log;
};

void TestServiceLog::init()
{
    ::umask(022); // the access-list texts below assume files made 0644
    // Qt runs this before each data row too. The assignment deletes the previous folder, so no log
    // or ".1" carries over.
    dir = std::make_unique<QTemporaryDir>();
    OrvoTest::isolateFolders(*dir);
    log = OrvoService::daemonLogPath();
    QCOMPARE(log, dir->filePath("programdata/tunnel-daemon.log"));
}

void TestServiceLog::lineFormat()
{
    OrvoService::appendDaemonLog(QStringLiteral("first"));
    OrvoService::appendDaemonLog(QStringLiteral("Привет, 世界"));
    const QList<QByteArray> lines = readAll(log).split('\n');
    // Both lines end in "\r\n", so splitting at '\n' gives two parts that keep their '\r' and an
    // empty third.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].endsWith("\r") && lines[1].endsWith("\r") && lines[2].isEmpty());
    const auto m = kLine.match(QString::fromUtf8(lines[1].chopped(1)));
    QVERIFY(m.hasMatch());
    QCOMPARE(m.captured(1), QStringLiteral("Привет, 世界"));
}

void TestServiceLog::rollOver_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("olderPresent");
    QTest::addColumn<bool>("rolled");
    // The size is checked before the new line is added: a file of exactly the limit still takes
    // the line and grows past it, and the next append would roll it.
    QTest::newRow("exactly the limit") << OrvoService::kDaemonLogLimit << false << false;
    QTest::newRow("one byte over") << OrvoService::kDaemonLogLimit + 1 << false << true;
    QTest::newRow("over, older .1 replaced") << OrvoService::kDaemonLogLimit + 1 << true << true;
    QTest::newRow("small") << qint64(10) << true << false;
}

void TestServiceLog::rollOver()
{
    QFETCH(qint64, size);
    QFETCH(bool, olderPresent);
    QFETCH(bool, rolled);
    const QByteArray old(size, 'o');
    writeFile(log, old);
    if (olderPresent) writeFile(log + ".1", "ancient\n");
    OrvoService::appendDaemonLog(QStringLiteral("next"));

    const QByteArray now = readAll(log);
    if (rolled) {
        QVERIFY(kLine.match(QString::fromUtf8(now.chopped(2))).hasMatch()); // the line starts the new file
        QCOMPARE(readAll(log + ".1"), old);
    } else {
        QCOMPARE(now.left(size), old);
        QVERIFY(now.endsWith(" next\r\n"));
        // Without a roll-over an older ".1" stays and a missing one isn't made.
        QCOMPARE(QFile::exists(log + ".1"), olderPresent);
    }
    QVERIFY(!QFile::exists(log + ".2"));
}

void TestServiceLog::rotateLogFile_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("rolled");
    QTest::newRow("at the limit") << 100 << false;
    QTest::newRow("above") << 101 << true;
}

void TestServiceLog::rotateLogFile()
{
    QFETCH(int, size);
    QFETCH(bool, rolled);
    const QString path = dir->filePath("xray-host.log");
    writeFile(path, QByteArray(size, 'x'));
    writeFile(path + ".1", "older");
    OrvoService::rotateLogFile(path, 100);
    // Unlike an append, the bare rotation only moves the file away: after 101 bytes against a
    // limit of 100, nothing is left at the path until someone writes there again.
    QCOMPARE(QFile::exists(path), !rolled);
    // 5 is the length of "older", the content that must survive when nothing rolls.
    QCOMPARE(readAll(path + ".1").size(), rolled ? size : 5);
}

void TestServiceLog::manyThreadsNeverInterleave()
{
    // Start just under the limit so the roll-over happens while eight threads write.
    writeFile(log, QByteArray(OrvoService::kDaemonLogLimit - 2000, 'o') + "\r\n");
    // A line takes 132 to 134 bytes with its stamp and ending, so the 1998 bytes left are used up
    // after about 15 lines. The 3200 lines come to roughly 428 KB, which must fit in the new file:
    // a second roll-over would replace ".1" and the count at the end would fall short.
    constexpr int kThreads = 8, kLines = 400;
    QList<QThread*> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop variable changes while the
        // threads run.
        threads.append(QThread::create([t] {
            for (int i = 0; i < kLines; ++i)
                OrvoService::appendDaemonLog(
                    QStringLiteral("t%1 line %2 %3").arg(t).arg(i).arg(QString(100, 'x')));
        }));
        threads.last()->start();
    }
    for (QThread* th : threads) {
        QVERIFY(th->wait(20000));
        delete th;
    }
    QVERIFY(!QFile::exists(log + ".2"));
    const QByteArray older = readAll(log + ".1");
    QVERIFY(older.startsWith("ooo"));
    // The line that crosses the limit still goes into the old file; the next append finds it too
    // long and moves it.
    QVERIFY(older.size() > OrvoService::kDaemonLogLimit);
    QSet<QString> seen;
    QByteArray lastTime;
    // The padding line has no stamp, so it is skipped up to and including its "\r\n". The older
    // file comes first, which lets the time check run on across the roll-over.
    for (const QByteArray& part : {older.mid(older.indexOf("\r\n") + 2), readAll(log)}) {
        QVERIFY(part.endsWith("\r\n"));
        // Cutting just the last '\n' avoids an empty part at the end and leaves each line its '\r'
        // to be checked.
        for (const QByteArray& line : part.chopped(1).split('\n')) {
            const auto m = kLine.match(QString::fromUtf8(line.chopped(1)));
            QVERIFY2(m.hasMatch() && line.endsWith('\r'), line.constData());
            // The first 19 characters are the date-time, which sorts as text. Lines of the same
            // second are equal, hence >=.
            QVERIFY2(line.left(19) >= lastTime, line.constData()); // written in time order
            lastTime = line.left(19);
            QVERIFY(m.captured(1).endsWith(QString(100, 'x')));
            seen.insert(m.captured(1).section(' ', 0, 2));
        }
    }
    QCOMPARE(seen.size(), kThreads * kLines);
}

void TestServiceLog::clearingEmptiesBothGenerations()
{
    writeFile(log + ".1", QByteArray(1000, 'o'));
    OrvoService::appendDaemonLog(QStringLiteral("before"));
    OrvoService::clearDaemonLog();
    QCOMPARE(readAll(log), QByteArray());
    // Needed besides the comparison above, which a deleted file would pass as well.
    QVERIFY(QFile::exists(log));
    QCOMPARE(readAll(log + ".1"), QByteArray());
    OrvoService::appendDaemonLog(QStringLiteral("after")); // the file goes on from empty
    QCOMPARE(kLine.match(QString::fromUtf8(readAll(log).chopped(2))).captured(1), QStringLiteral("after"));
}

void TestServiceLog::clearingLeavesLinksAndMissingFiles()
{
    OrvoService::clearDaemonLog(); // nothing there: nothing is made
    QVERIFY(!QFile::exists(log) && !QFile::exists(log + ".1"));
    const QString target = dir->filePath("elsewhere");
    writeFile(target, "kept");
    QVERIFY(QFile::link(target, log));
    // An expected message that doesn't arrive fails the test, so this also demands that the
    // refusal is reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^service log not cleared: open failed"));
    OrvoService::clearDaemonLog();
    QCOMPARE(readAll(target), QByteArray("kept"));
}

void TestServiceLog::lineDropped_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder missing") << "missing";
    QTest::newRow("symbolic link in the log's place") << "symlink";
}

void TestServiceLog::lineDropped()
{
    QFETCH(QString, kind);
    const QString target = dir->filePath("elsewhere");
    if (kind == "missing") QVERIFY(QDir(dir->filePath("programdata")).removeRecursively());
    if (kind == "symlink") {
        writeFile(target, "keep\n");
        QVERIFY(QFile::link(target, log));
    }
    OrvoService::appendDaemonLog(QStringLiteral("dropped"));
    if (kind == "symlink") QCOMPARE(readAll(target), QByteArray("keep\n"));
    // isFile() follows links, so in the symlink row it is true for the untouched target and the
    // second half lets that pass. In the other row it demands that no log was created.
    QVERIFY(!QFileInfo(log).isFile() || QFileInfo(log).isSymLink());
}

void TestServiceLog::grantOnMissingFile()
{
    // The preset text shows that a failing call overwrites the details; the call with nullptr
    // below shows that they are optional.
    QString details = "unset";
    QVERIFY(!OrvoService::grantUsersLogAccess(log, &details));
    QCOMPARE(details, QStringLiteral("GetSecInfo=2"));
    QVERIFY(!OrvoService::grantUsersLogAccess(log, nullptr));
    QCOMPARE(OrvoService::securityDescriptorText(nullptr), QStringLiteral("<null-sd>"));

    const QString target = dir->filePath("elsewhere"); // a link in the log's place is refused
    writeFile(target, "x");
    QVERIFY(QFile::link(target, log));
    OrvoPlatform::FileAcl before, after;
    QVERIFY(before.read(target).ok());
    QVERIFY(!OrvoService::grantUsersLogAccess(log, &details));
    // A full report joins its steps with "; ", so a text without ';' means the grant stopped at
    // its first step, before it changed anything.
    QVERIFY2(details.startsWith("GetSecInfo=") && !details.contains(';'), qPrintable(details));
    QVERIFY(after.read(target).ok());
    QString textBefore, textAfter;
    QVERIFY(before.text(&textBefore).ok() && after.text(&textAfter).ok());
    // Comparing the target's access list as text shows that the grant didn't reach through the
    // link.
    QCOMPARE(textAfter, textBefore);
}

void TestServiceLog::grantLetsUsersWrite()
{
    // A new file, also one begun by a roll-over, is 0640 and given the users' access at once.
    OrvoService::appendDaemonLog(QStringLiteral("first"));
    QString details;
    QVERIFY2(OrvoService::grantUsersLogAccess(log, &details), qPrintable(details));
    // The users' entry is already there before the grant, put there when the file was made. The
    // text after it is captured to compare with a second grant.
    const QRegularExpression steps(
        QStringLiteral("^GetSecInfo=0; before='u::rw-,g::r--,g:users:rw-,m::rw-,o::---'; SetSecInfo=0; "
                       "after='([^']*)'; usersRights=0x0012019f write=yes$"));
    const auto m = steps.match(details);
    QVERIFY2(m.hasMatch(), qPrintable(details));
    QVERIFY(m.captured(1).contains(QStringLiteral("g:users:rw-")));
    QVERIFY(OrvoService::grantUsersLogAccess(log, &details)); // merging again changes nothing
    // Split at "; " the report has GetSecInfo as field 0, before as 1, SetSecInfo as 2 and after
    // as 3.
    QCOMPARE(details.section("; ", 3, 3), QStringLiteral("after='%1'").arg(m.captured(1)));

    if (::geteuid() != 0) QSKIP("writing as a member of users needs root to switch accounts");
    // QTemporaryDir makes its folder for the owner alone, so other accounts couldn't reach the log
    // inside. The hex digits stand for owner, user, group and others: 0x7755 is rwxr-xr-x.
    QFile::setPermissions(dir->path(), QFileDevice::Permissions(0x7755));
    // The argument after the script becomes $0 in sh -c, so the path needs no quoting inside the
    // script.
    const int rc = QProcess::execute("setpriv", {"--reuid=nobody", "--regid=nogroup", "--groups=users", "sh",
                                                 "-c", "printf 'from a user\\r\\n' >> \"$0\"", log});
    QCOMPARE(rc, 0);
    QVERIFY(readAll(log).endsWith(" first\r\nfrom a user\r\n"));
    // Same account without the users group. The shell's own error output is silenced because the
    // denial is expected.
    const int other = QProcess::execute("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                                    "sh", "-c", "exec 2>/dev/null; printf x >> \"$0\"", log});
    QVERIFY(other != 0); // not a member of users: no write
}

void TestServiceLog::sinkWarning_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("plain") << "driver started"
                           << R"("driver started")";
    // Quotes inside the message come out with a backslash: say "hi" becomes "say \"hi\"".
    QTest::newRow("quote inside") << R"(say "hi")"
                                  << R"("say \"hi\"")";
}

// One warning: the quoted local ISO date-time, a blank, the quoted message.
void TestServiceLog::sinkWarning()
{
    QFETCH(QString, message);
    QFETCH(QString, quoted);
    // qInstallMessageHandler takes a plain function pointer, so the lambda can't capture and
    // writes to statics instead. They outlive a data row and are cleared for each.
    static QStringList seen;
    static QList<QtMsgType> types;
    seen.clear();
    types.clear();
    const QtMessageHandler old =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            types.append(type);
            seen.append(m);
        });
    OrvoService::serviceLogSink(message);
    // Put back before the checks, because a failed check returns at once and would leave this
    // handler installed for later tests.
    qInstallMessageHandler(old);
    QCOMPARE(types, QList<QtMsgType>{QtWarningMsg});
    const QRegularExpression line(QStringLiteral("^\"(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\" (.*)$"));
    // value(0) gives an empty string when nothing was logged, where indexing would go out of
    // range.
    const auto m = line.match(seen.value(0));
    QVERIFY2(m.hasMatch(), qPrintable(seen.value(0)));
    QCOMPARE(m.captured(2), quoted);
}

QTEST_GUILESS_MAIN(TestServiceLog)
#include "test-service-log.moc"
