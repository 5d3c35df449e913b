// Failures as callers meet them: the Win32-style code a platform call returns,
// and the log line that names a failing call.
#include "platform/file-access.h"
#include "platform/process.h"
#include "platform/win32-error.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace OrvoPlatform;

class TestWin32Error : public QObject
{
    Q_OBJECT
private slots:
    void failingCalls();
    void logLines_data();
    void logLines();
    void hresultTexts();
};

void TestWin32Error::failingCalls()
{
    // The kernel knows no such process, and that answer has to surface as 1168, the Win32 code for
    // "not found".
    const Result noSuchProcess = terminateProcess(0x3FFFFFFF); // above any pid_max
    QVERIFY(!noSuchProcess.ok());
    QCOMPARE(noSuchProcess.code(), 1168);
    QVERIFY2(noSuchProcess.text().startsWith("kill failed (error 1168): "), qPrintable(noSuchProcess.text()));
    // To kill() a pid of 0 means the caller's whole process group, so it must come back as an
    // invalid parameter (87) instead of ending this test.
    QCOMPARE(terminateProcess(0).code(), 87);

    QTemporaryDir dir;
    const QString file = dir.filePath("file"), link = dir.filePath("link");
    FileAcl acl;
    QCOMPARE(acl.read(file).code(), 2); // missing
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The same object failed to read a moment ago; the success shows that the failure does not
    // stick to it.
    QCOMPARE(acl.read(file).code(), 0);
    QVERIFY(QFile::link(file, link));
    QCOMPARE(acl.read(link).code(),
             31); // a symbolic link is refused, with nothing closer than "general failure"
}

// Each row pairs an errno with the code expected in the line, such as EEXIST with 5010. The prefix
// stops where the system's own wording begins, since that text can differ between machines.
void TestWin32Error::logLines_data()
{
    QTest::addColumn<int>("err");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("route exists") << EEXIST << "RTM_NEWROUTE failed (error 5010): ";
    QTest::newRow("not allowed") << EACCES << "RTM_NEWROUTE failed (error 5): ";
    QTest::newRow("no such link") << ENODEV << "RTM_NEWROUTE failed (error 1168): ";
    QTest::newRow("nothing closer") << EXDEV << "RTM_NEWROUTE failed (error 31): ";
}

void TestWin32Error::logLines()
{
    QFETCH(int, err);
    QFETCH(QString, prefix);
    const QString line = callFailed("RTM_NEWROUTE", err);
    QVERIFY2(line.startsWith(prefix), qPrintable(line));
    QVERIFY2(line.size() > prefix.size(), "the system's own text follows");
}

void TestWin32Error::hresultTexts()
{
    // Always eight hex digits, so a small value is padded: 5 becomes 0x00000005.
    QCOMPARE(hresultCode(0x80320009u), QStringLiteral("(0x80320009)"));
    QCOMPARE(hresultCode(5), QStringLiteral("(0x00000005)"));
}

QTEST_GUILESS_MAIN(TestWin32Error)
#include "test-win32-error.moc"
