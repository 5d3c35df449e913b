// Elevated starts: only a program that no other account can change is run,
// directly when the caller is root; without a polkit authority a plain user
// is refused. Needs root (files owned by root and by nobody, a run as nobody).
#include "platform/elevation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using OrvoPlatform::Elevation;

namespace {

constexpr uint kNobody = 65534;

// A stand-in program that writes its arguments and working folder to `marker`.
QString writeStandIn(const QString& dir, const QString& marker)
{
    const QString path = dir + "/orvo-service";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\necho \"$@ $(pwd)\" > '" + marker.toUtf8() + "'\n");
    file.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

} // namespace

class TestElevation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void unsafeLocation_data();
    void unsafeLocation();
    void rootStartsASafeProgramDirectly();
    void plainUserIsRefusedWithoutPolkit();

private:
    QTemporaryDir root;
};

void TestElevation::initTestCase()
{
    if (::geteuid() != 0) QSKIP("needs root: files of root and of another account");
    QVERIFY(root.isValid());
}

void TestElevation::unsafeLocation_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("programMode");
    QTest::addColumn<uint>("programOwner");
    QTest::addColumn<QString>("weak"); // "", "folder" or "program"

    QTest::newRow("root's, 0755 in 0755") << 0755 << 0755 << 0u << "";
    QTest::newRow("folder writable by all") << 0777 << 0755 << 0u << "folder";
    QTest::newRow("folder writable by group") << 0775 << 0755 << 0u << "folder";
    QTest::newRow("program writable by group") << 0755 << 0775 << 0u << "program";
    QTest::newRow("program of another account") << 0755 << 0755 << kNobody << "program";
}

void TestElevation::unsafeLocation()
{
    QFETCH(int, folderMode);
    QFETCH(int, programMode);
    QFETCH(uint, programOwner);
    QFETCH(QString, weak);
    const QString dir = root.filePath(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(dir));
    const QString program = writeStandIn(dir, dir + "/marker");
    QCOMPARE(::chmod(QFile::encodeName(dir).constData(), mode_t(folderMode)), 0);
    QCOMPARE(::chmod(QFile::encodeName(program).constData(), mode_t(programMode)), 0);
    QCOMPARE(::chown(QFile::encodeName(program).constData(), programOwner, gid_t(-1)), 0);
    const QString expected = weak == "folder" ? dir : weak == "program" ? program : QString();
    QCOMPARE(Elevation::unsafeLocation(program), expected);
    QCOMPARE(Elevation::unsafeLocation(dir + "/missing"), dir + "/missing");
}

// An unsafe copy is never run; a safe one runs with its arguments in the
// given folder (the run of the safe one shows the unsafe one had its chance).
void TestElevation::rootStartsASafeProgramDirectly()
{
    const QString unsafeDir = root.filePath("unsafe");
    const QString safeDir = root.filePath("safe");
    QVERIFY(QDir().mkpath(unsafeDir) && QDir().mkpath(safeDir));
    ::chmod(QFile::encodeName(unsafeDir).constData(), 0777);
    ::chmod(QFile::encodeName(safeDir).constData(), 0755);
    const QString unsafeMarker = root.filePath("unsafe-ran");
    const QString safeMarker = root.filePath("safe-ran");
    QString why;
    QCOMPARE(Elevation::startElevated(writeStandIn(unsafeDir, unsafeMarker), {"--install-start"}, root.path(),
                                      &why),
             Elevation::Result::UnsafeLocation);
    QCOMPARE(why, unsafeDir);
    QCOMPARE(Elevation::startElevated(writeStandIn(safeDir, safeMarker), {"--install-start"}, safeDir, &why),
             Elevation::Result::Started);
    QTRY_COMPARE_WITH_TIMEOUT(readAll(safeMarker), "--install-start " + QFile::encodeName(safeDir), 10000);
    QVERIFY(!QFile::exists(unsafeMarker));
}

void TestElevation::plainUserIsRefusedWithoutPolkit()
{
    if (Elevation::promptAvailable()) QSKIP("a polkit authority answers on this machine");
    QProcess helper;
    helper.start(QStringLiteral(ORVO_OTHER_USER_HELPER),
                 {QString::number(kNobody), "elevate", QStandardPaths::findExecutable("true")});
    QVERIFY(helper.waitForFinished(10000));
    const QByteArray out = helper.readAllStandardOutput();
    QVERIFY2(out.startsWith("refused "), out.constData());
}

QTEST_GUILESS_MAIN(TestElevation)
#include "test-elevation.moc"
