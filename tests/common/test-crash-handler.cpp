// Crash records of a program that faults, from one or many threads at once.
#include "tests/support/test-environment.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

QString crashLog()
{
    return qEnvironmentVariable("ORVO_PROGRAMDATA") + "/service-crash.log";
}

QProcess::ExitStatus runVictim(const QStringList& args, const QString& victim = ORVO_CRASH_VICTIM)
{
    QProcess p;
    p.start(victim, args);
    p.waitForFinished(20000);
    return p.exitStatus();
}

QStringList records(QByteArray* all)
{
    QFile f(crashLog());
    if (!f.open(QIODevice::ReadOnly)) return {};
    *all = f.readAll();
    QStringList out;
    for (const QString& r : QString::fromUtf8(*all).split("===== crash (", Qt::SkipEmptyParts))
        out.append("===== crash (" + r);
    return out;
}

const QRegularExpression
    kFrame(QStringLiteral("^  #\\d\\d (\\S+\\+0x[0-9a-f]+ \\([0-9A-F]{16}\\)|[0-9A-F]{16})$"));

} // namespace

class TestCrashHandler : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void oneRecord_data();
    void oneRecord();
    void recordsFollowEachOther();
    void rawFramesWithoutSymbols();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void TestCrashHandler::init()
{
    dir = std::make_unique<QTemporaryDir>();
    OrvoTest::isolateFolders(*dir);
    QFile::remove(crashLog());
}

void TestCrashHandler::oneRecord_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("threads");
    QTest::addColumn<QString>("code");
    QTest::newRow("console, null write") << "console"
                                         << "segv" << 1 << "00000000c0000005";
    QTest::newRow("gui, 8 threads at once") << "gui"
                                            << "segv" << 8 << "00000000c0000005";
    QTest::newRow("tunneldaemon, divide by zero, 4 threads") << "tunneldaemon"
                                                             << "fpe" << 4 << "00000000c0000094";
    QTest::newRow("illegal instruction") << "console"
                                         << "ill" << 2 << "00000000c000001d";
    QTest::newRow("stack overflow") << "console"
                                    << "overflow" << 1 << "00000000c0000005";
    QTest::newRow("no exception information") << "gui"
                                              << "noinfo" << 1 << "0000000000000000";
}

void TestCrashHandler::oneRecord()
{
    QFETCH(QString, tag);
    QFETCH(QString, mode);
    QFETCH(int, threads);
    QFETCH(QString, code);
    const auto status = runVictim({tag, mode, QString::number(threads)});
    QCOMPARE(status, mode == "noinfo" ? QProcess::NormalExit : QProcess::CrashExit);

    QByteArray all;
    const QStringList found = records(&all);
    QCOMPARE(found.size(), 1);
    QVERIFY(all.endsWith("===== end =====\r\n"));
    QVERIFY(!all.replace("\r\n", "").contains('\n'));
    QStringList lines = found[0].split("\r\n");
    QCOMPARE(lines.takeLast(), QString());
    QVERIFY2(
        QRegularExpression("^===== crash \\(" + tag + "\\) \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d =====$")
            .match(lines[0])
            .hasMatch(),
        qPrintable(lines[0]));
    QCOMPARE(lines[1], "exception-code 0x" + code);
    QVERIFY(QRegularExpression("^exception-address 0x[0-9a-f]{16}$").match(lines[2]).hasMatch());
    if (mode == "noinfo") QCOMPARE(lines[2], QStringLiteral("exception-address 0x0000000000000000"));
    QCOMPARE(lines.last(), QStringLiteral("===== end ====="));
    QVERIFY(QRegularExpression("^exe-base 0x[0-9a-f]{16}$").match(lines[lines.size() - 2]).hasMatch());
    const QStringList frames = lines.mid(3, lines.size() - 5);
    QVERIFY(!frames.isEmpty() && frames.size() <= 32);
    for (const QString& f : frames)
        QVERIFY2(kFrame.match(f).hasMatch(), qPrintable(f));
    QVERIFY(frames[0].contains("crashExceptionFilter")); // the capture starts in the filter
    const QString where = mode == "overflow" ? "orvoVictimRecurse"
                          : mode == "noinfo" ? "main"
                                             : "orvoVictimFault";
    if (mode != "noinfo") QVERIFY2(frames.filter(where).size() >= 1, qPrintable(frames.join('\n')));
}

void TestCrashHandler::recordsFollowEachOther()
{
    QCOMPARE(runVictim({"console", "segv", "1"}), QProcess::CrashExit);
    QCOMPARE(runVictim({"gui", "segv", "3"}), QProcess::CrashExit);
    QByteArray all;
    const QStringList found = records(&all);
    QCOMPARE(found.size(), 2);
    QVERIFY(found[0].startsWith("===== crash (console) ") && found[0].endsWith("===== end =====\r\n"));
    QVERIFY(found[1].startsWith("===== crash (gui) ") && found[1].endsWith("===== end =====\r\n"));
}

// A program whose symbols cannot be looked up records bare addresses, at most 16.
void TestCrashHandler::rawFramesWithoutSymbols()
{
    QCOMPARE(runVictim({"console", "segv", "2"}, ORVO_CRASH_VICTIM_NOSYM), QProcess::CrashExit);
    QByteArray all;
    const QStringList found = records(&all);
    QCOMPARE(found.size(), 1);
    QStringList lines = found[0].split("\r\n");
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines[1], QStringLiteral("exception-code 0x00000000c0000005"));
    QCOMPARE(lines[3], QStringLiteral("SymInitialize failed; raw frames:"));
    QCOMPARE(lines.last(), QStringLiteral("===== end ====="));
    QVERIFY(QRegularExpression("^exe-base 0x[0-9a-f]{16}$").match(lines[lines.size() - 2]).hasMatch());
    const QStringList frames = lines.mid(4, lines.size() - 6);
    QVERIFY(!frames.isEmpty() && frames.size() <= 16);
    for (const QString& f : frames)
        QVERIFY2(QRegularExpression("^  frame 0x[0-9a-f]{16}$").match(f).hasMatch(), qPrintable(f));
}

QTEST_GUILESS_MAIN(TestCrashHandler)
#include "test-crash-handler.moc"
