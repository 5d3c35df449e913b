// The audit tour in the real main window: with ORVO_CLIP_AUDIT defined (even
// empty) every page the tour shows is audited once, under the page actually
// shown in simple mode, and "TOUR DONE" closes the file. Takes about 31 s: the
// tour's pace is the window's own.
#include "gui/app/mainwindow.h"
#include "gui/base/process-state.h"
#include "gui/shell/pages/clip-audit.h"
#include "gui/shell/shell-section.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>

class TestAuditTourWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tourAuditsEveryPage();

private:
    QTemporaryDir root;
};

void TestAuditTourWindow::initTestCase()
{
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
    OrvoTest::isolateFolders(root);
    WindowFixture::reset();
}

void TestAuditTourWindow::tourAuditsEveryPage()
{
    QSettings().setValue(QStringLiteral("simpleMode"), true);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Defined from here on, so the start page's own switch arms no audit.
    qputenv("ORVO_CLIP_AUDIT", "");
    window.shellSection->onAuditTourStart();

    QList<int> expected;
    const QList<PageEntry> table = window.pageTable();
    for (int page = 0; page < OrvoUi::kPageCount; ++page) {
        int shown = page;
        for (const PageEntry& entry : table) {
            if (OrvoUi::pageIndex(entry.id) == page && entry.simpleModeRedirect)
                shown = OrvoUi::pageIndex(*entry.simpleModeRedirect);
        }
        expected << shown;
    }
    QVERIFY(expected.contains(0) && expected.count(0) > 1); // some pages do redirect

    auto lines = [] {
        QFile file(clipAuditPath());
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                   : QStringList();
    };
    QTRY_VERIFY_WITH_TIMEOUT(lines().contains(QStringLiteral("TOUR DONE")), 60000);
    QList<int> audited;
    const QRegularExpression done(QStringLiteral("^page=(\\d+) done clips=\\d+$"));
    const QStringList all = lines();
    for (const QString& line : all) {
        const auto match = done.match(line);
        if (match.hasMatch()) audited << match.captured(1).toInt();
    }
    QCOMPARE(audited, expected);
    QCOMPARE(all.last(), QStringLiteral("TOUR DONE"));
    QCOMPARE(window.pages->currentIndex(), expected.last());
}

QTEST_MAIN(TestAuditTourWindow)
#include "test-audit-tour-window.moc"
