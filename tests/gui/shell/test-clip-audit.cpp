// The clip audit and the audit tour on a small widget tree: which labels count
// as clipped, the record lines, and a tour that audits every page once and
// then writes "TOUR DONE".
#include "gui/shell/pages/audit-tour.h"
#include "gui/shell/pages/clip-audit.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A wrapped label whose height for its width is what the test says.
class NeedLabel : public QLabel
{
public:
    NeedLabel(int need, int height, QWidget* parent)
        : QLabel(QStringLiteral("some words"), parent), need(need)
    {
        setWordWrap(true);
        setFixedSize(200, height);
    }
    int heightForWidth(int) const override { return need; }

private:
    int need;
};

QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<no file>")};
    const QByteArray data = file.readAll();
    if (!data.isEmpty() && !data.endsWith("\r\n")) return {QStringLiteral("<no CR LF at the end>")};
    return QString::fromUtf8(data).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

class TestClipAudit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void path();
    void threshold_data();
    void threshold();
    void whichLabelsCount();
    void unopenableFile();
    void tour();

private:
    QString auditPath() const { return root.filePath(QStringLiteral("programdata/clip-audit.log")); }
    QTemporaryDir root;
};

void TestClipAudit::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateFolders(root);
}

void TestClipAudit::init()
{
    QFile::remove(auditPath());
}

void TestClipAudit::path()
{
    QCOMPARE(clipAuditPath(), auditPath());
}

void TestClipAudit::threshold_data()
{
    QTest::addColumn<int>("need");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("2 px short is no clip") << 42 << QStringList{"page=4 done clips=0"};
    QTest::newRow("3 px short is") << 43
                                   << QStringList{"page=4 VCLIP need=43 have=40 w=200 text=some words",
                                                  "page=4 done clips=1"};
}

void TestClipAudit::threshold()
{
    QFETCH(int, need);
    QFETCH(QStringList, lines);
    QWidget window;
    new NeedLabel(need, 40, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(auditClips(&window, 4), lines.size() - 1);
    QCOMPARE(fileLines(auditPath()), lines);
}

// Only visible, non-empty, wrapped labels at least 1 px wide are looked at;
// texts are cut at 70 characters. Records append.
void TestClipAudit::whichLabelsCount()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* stack = new QStackedWidget(&window);
    layout->addWidget(stack);
    auto* shownPage = new QWidget;
    auto* hiddenPage = new QWidget;
    stack->addWidget(shownPage);
    stack->addWidget(hiddenPage);
    new NeedLabel(80, 20, hiddenPage); // on a page the stack does not show
    auto* unwrapped = new NeedLabel(80, 20, shownPage);
    unwrapped->setWordWrap(false);
    (new NeedLabel(80, 20, shownPage))->setText(QString());
    (new NeedLabel(80, 20, shownPage))->hide();
    (new NeedLabel(80, 20, shownPage))->setFixedWidth(0);
    const QString longText = QString(69, QLatin1Char('a')) + QStringLiteral("bcd");
    (new NeedLabel(90, 20, shownPage))->setText(longText);
    // A real label: three lines of text squeezed into one line's height.
    auto* real =
        new QLabel(QStringLiteral("one two three four five six seven eight nine ten eleven"), shownPage);
    real->setWordWrap(true);
    real->setFixedSize(60, 12);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(auditClips(&window, 7), 2);
    QCOMPARE(auditClips(&window, 8), 2);
    const QStringList lines = fileLines(auditPath());
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], QStringLiteral("page=7 VCLIP need=90 have=20 w=200 text=") + longText.left(70));
    QVERIFY2(
        lines[1].startsWith(QStringLiteral("page=7 VCLIP need=")) &&
            lines[1].endsWith(QStringLiteral(" have=12 w=60 text=one two three four five six seven eight "
                                             "nine ten eleven")),
        qPrintable(lines[1]));
    QCOMPARE(lines[2], QStringLiteral("page=7 done clips=2"));
    QCOMPARE(lines[5], QStringLiteral("page=8 done clips=2"));
}

void TestClipAudit::unopenableFile()
{
    QWidget window;
    new NeedLabel(80, 20, &window);
    window.show();
    const QString missing = root.filePath(QStringLiteral("no-such-folder/clip-audit.log"));
    QCOMPARE(auditClips(&window, 0, missing), -1);
    QVERIFY(!appendTourDone(missing));
    QVERIFY(!QFile::exists(missing));
}

// Five pages, ticks of 80 ms, each switch arming its audit 50 ms later as the
// window's page switch does: one audit per page in order, then "TOUR DONE",
// and the tour is gone.
void TestClipAudit::tour()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* stack = new QStackedWidget(&window);
    layout->addWidget(stack);
    for (int i = 0; i < 5; ++i) {
        auto* page = new QWidget;
        if (i == 2) new NeedLabel(60, 20, page);
        stack->addWidget(page);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto showPage = [&](int page) {
        stack->setCurrentIndex(page);
        QTimer::singleShot(50, &window, [&window, page] { auditClips(&window, page); });
    };
    QPointer<AuditTour> tour = new AuditTour(&window, 5, showPage, auditPath(), 80);
    QSignalSpy finished(tour.data(), &AuditTour::finished);
    QVERIFY(finished.wait(10000));
    QTRY_VERIFY(!tour);
    QCOMPARE(fileLines(auditPath()),
             (QStringList{"page=0 done clips=0", "page=1 done clips=0",
                          "page=2 VCLIP need=60 have=20 w=200 text=some words", "page=2 done clips=1",
                          "page=3 done clips=0", "page=4 done clips=0", "TOUR DONE"}));
    QCOMPARE(stack->currentIndex(), 4);
}

QTEST_MAIN(TestClipAudit)
#include "test-clip-audit.moc"
