// Outside programs that end with their owner: exit codes, captured output,
// the group kill that takes a program's own children along, start failures.
#include "platform/child-process.h"

#include <QFile>
#include <QTest>

#include <csignal>

using OrvoPlatform::ChildProcess;

namespace {

std::unique_ptr<ChildProcess> shell(const QString& script, OrvoPlatform::Result* error)
{
    ChildProcess::Options o;
    o.program = "/bin/sh";
    o.arguments = {"-c", script};
    o.captureOutput = true;
    return ChildProcess::start(o, error);
}

QByteArray firstLine(ChildProcess& child)
{
    QByteArray out;
    char buffer[256];
    while (!out.contains('\n')) {
        const qint64 n = child.readOutput(buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, int(n));
    }
    return out.left(out.indexOf('\n'));
}

bool alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ");
}

} // namespace

class TestXrayChildProcess : public QObject
{
    Q_OBJECT

private slots:
    void exitCodeAndOutput();
    void stopKillsTheWholeGroup();
    void startFailures_data();
    void startFailures();
    void ignoredSigpipeIsNotInherited();
};

void TestXrayChildProcess::exitCodeAndOutput()
{
    OrvoPlatform::Result error(-1);
    auto child = shell("echo hello; exit 3", &error);
    QVERIFY(child);
    QCOMPARE(error.code(), 0);
    QCOMPARE(firstLine(*child), QByteArray("hello"));
    QVERIFY(child->waitForExit(5000));
    QVERIFY(child->stop());
    QCOMPARE(child->exitCode(), 3);
    QVERIFY(child->stop()); // a second stop finds nothing to do
}

void TestXrayChildProcess::stopKillsTheWholeGroup()
{
    OrvoPlatform::Result error;
    auto child = shell("sleep 60 & echo $!; wait", &error);
    QVERIFY(child);
    const qint64 grandchild = firstLine(*child).toLongLong();
    QVERIFY(grandchild > 0 && alive(grandchild));
    auto exit = child->exitHandle();
    QVERIFY(exit && !exit->wait(0));
    QVERIFY(child->stop());
    QCOMPARE(child->exitCode(), 128 + 9);
    QVERIFY(exit->wait(0));
    QTRY_VERIFY(!alive(grandchild)); // killed with the group, reaped by init
}

void TestXrayChildProcess::startFailures_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << "/nonexistent/orvo-xrayhost" << 2;
    QTest::newRow("not executable") << "/etc/passwd" << 5;
}

void TestXrayChildProcess::startFailures()
{
    QFETCH(QString, program);
    QFETCH(int, error);
    ChildProcess::Options o;
    o.program = program;
    OrvoPlatform::Result got;
    QVERIFY(!ChildProcess::start(o, &got));
    QCOMPARE(got.code(), error);
}

void TestXrayChildProcess::ignoredSigpipeIsNotInherited()
{
    std::signal(SIGPIPE, SIG_IGN); // as the service has it
    OrvoPlatform::Result error;
    auto child = shell("grep SigIgn /proc/self/status", &error);
    QVERIFY(child);
    const QByteArray line = firstLine(*child);
    const quint64 ignored = line.mid(line.indexOf(':') + 1).trimmed().toULongLong(nullptr, 16);
    QCOMPARE(ignored & (1u << (SIGPIPE - 1)), 0u);
    child->stop();
}

QTEST_GUILESS_MAIN(TestXrayChildProcess)
#include "test-xray-child-process.moc"
