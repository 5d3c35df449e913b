#include "platform/win32-error.h"

#include <QTest>

#include <cerrno>

class TestWin32Error : public QObject
{
    Q_OBJECT
private slots:
    void mapping_data();
    void mapping();
    void texts();
};

void TestWin32Error::mapping_data()
{
    QTest::addColumn<int>("err");
    QTest::addColumn<int>("win32");
    QTest::newRow("EEXIST") << EEXIST << 5010;
    QTest::newRow("ENOENT") << ENOENT << 1168;
    QTest::newRow("ESRCH") << ESRCH << 1168;
    QTest::newRow("ENODEV") << ENODEV << 1168;
    QTest::newRow("EPERM") << EPERM << 5;
    QTest::newRow("EACCES") << EACCES << 5;
    QTest::newRow("EINVAL") << EINVAL << 87;
    QTest::newRow("ENOMEM") << ENOMEM << 8;
    QTest::newRow("ENOBUFS") << ENOBUFS << 8;
    QTest::newRow("ETIMEDOUT") << ETIMEDOUT << 1460;
    QTest::newRow("EBUSY") << EBUSY << 170;
    QTest::newRow("other") << EXDEV << 31;
    QTest::newRow("none") << 0 << 0;
}

void TestWin32Error::mapping()
{
    QFETCH(int, err);
    QFETCH(int, win32);
    QCOMPARE(OrvoPlatform::win32FromErrno(err), win32);
}

void TestWin32Error::texts()
{
    QVERIFY(
        OrvoPlatform::callFailed("RTM_NEWROUTE", EEXIST).startsWith("RTM_NEWROUTE failed (error 5010): "));
    QCOMPARE(OrvoPlatform::hresultCode(0x80320009u), QStringLiteral("(0x80320009)"));
    QCOMPARE(OrvoPlatform::hresultCode(5), QStringLiteral("(0x00000005)"));
}

QTEST_GUILESS_MAIN(TestWin32Error)
#include "test-win32-error.moc"
