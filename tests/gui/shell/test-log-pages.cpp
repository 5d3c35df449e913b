// The log pages in the real window: the logging page's sizes, greyed rows and
// switch (also after the start-up expiry), the viewer's snapshot of the last
// 512 KiB and its tail (driven by calling the poll, never by waiting for its
// timer), clearing (while the viewer follows the log, and through a stand-in
// service on the control pipe), saving, the menu and copying; and
// screenshots of pages 2, 24 and 25 and their sheets in both themes.
#include "gui/app/mainwindow.h"
#include "gui/base/theme-engine.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/interface-startup.h"
#include "gui/shell/log-viewer-model.h"
#include "gui/shell/pages/log-viewer-page.h"
#include "gui/shell/pages/logging-page.h"
#include "gui/shell/pages/update-progress-sheet.h"
#include "gui/shell/shell-section.h"
#include "gui/shell/system-service-control.h"
#include "gui/shell/update-manifest.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/sheet-card.h"
#include "gui/widgets/toggle.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/gui/base/fake-pipe-server.h"
#include "tests/gui/base/fake-service-control.h"
#include "tests/gui/support/window-probes.h"
#include "tests/support/test-environment.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <memory>

using WindowFixture::send;
using P = OrvoUi::PageId;

using WindowProbes::click;
using WindowProbes::finishAnimations;
using WindowProbes::toastCards;

namespace {

const QString kShots = QStringLiteral(ORVO_SCREENSHOT_DIR);
const QString kCleaned = QStringLiteral("Logs have been cleaned up");

bool writeFile(const QString& path, const QByteArray& data, QIODevice::OpenMode mode = QIODevice::Truncate)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | mode) && file.write(data) == data.size();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Toast cards are the window's direct frames with an opacity effect.
QStringList toastTexts(QWidget* window)
{
    QStringList texts;
    for (QFrame* card : toastCards(window)) {
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) texts << label->text();
        }
    }
    return texts;
}

// The texts of the toasts shown as errors (their status dot is red).
QStringList errorToasts(QWidget* window)
{
    QStringList texts;
    for (QFrame* card : toastCards(window)) {
        bool red = false;
        QString text;
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (label->styleSheet().contains(QLatin1String("#E75C5C"))) red = true;
            if (!label->text().isEmpty()) text = label->text();
        }
        if (red) texts << text;
    }
    return texts;
}

void dropToasts(QWidget* window)
{
    for (QFrame* card : toastCards(window))
        delete card;
}

// The label of the open general sheet that shows `text`, at rest; null when none.
QLabel* sheetLabel(MainWindow* window, const QString& text)
{
    if (!window->sheets->sheetCard) return nullptr;
    finishAnimations(window->sheets->sheetCard);
    for (QLabel* label : window->sheets->sheetCard->findChildren<QLabel*>()) {
        if (label->text() == text) return label;
    }
    return nullptr;
}

// 100-byte lines "line 000001 xxx…" up to `bytes`.
QByteArray numberedLines(int bytes)
{
    QByteArray all;
    for (int i = 0; all.size() < bytes; ++i) {
        QByteArray line = "line " + QByteArray::number(i).rightJustified(6, '0') + ' ';
        all += line.leftJustified(99, 'x') + '\n';
    }
    all.truncate(bytes);
    return all;
}

} // namespace

class TestLogPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loggingPageShowsTheFiles_data();
    void loggingPageShowsTheFiles();
    void greyedRowsStillAnswer();
    void recordingCardFlipsTheSwitch();
    void expiredRecordingShowsOffSilently();
    void viewerShowsTheLastHalfMebibyte();
    void streamRowsStartAndStopTheTail();
    void tailTakesWholeLinesOnly();
    void clearingWhileFollowingShowsNoLogs();
    void clearingGoesThroughTheService_data();
    void clearingGoesThroughTheService();
    void savingAsksForAFile();
    void menuOffersCopyOnlyWithText();
    void screenshots();

private:
    void newWindow();
    void open(P page);
    LoggingPage* logging() const { return window->shellSection->loggingPage; }
    LogViewerPage* viewer() const { return window->shellSection->logViewerPage; }
    void shoot(const QString& name);

    QTemporaryDir root;
    FakeServiceControl control;
    std::unique_ptr<MainWindow> window;
    QStringList asked; // caption | proposed | filter, per Save dialog
    QString answer;    // what the Save dialog answers
};

void TestLogPages::initTestCase()
{
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
    OrvoTest::isolateFolders(root);
    QVERIFY(QDir().mkpath(kShots));
}

void TestLogPages::init()
{
    WindowFixture::reset();
    control = FakeServiceControl();
    control.admin = true; // no service start-up step
    setServiceControl(&control);
    QFile::remove(appLogPath());
    QFile::remove(tunnelLogPath());
    QDir().mkpath(appLogDir());
    QDir().mkpath(QFileInfo(tunnelLogPath()).absolutePath());
    asked.clear();
    answer.clear();
}

void TestLogPages::cleanup()
{
    window.reset();
    setServiceControl(nullptr);
    WindowFixture::restoreDarkTheme();
}

void TestLogPages::newWindow()
{
    window.reset();
    window = std::make_unique<MainWindow>();
    WindowFixture::buildPages(window.get());
    window->askSaveFileName = [this](const QString& caption, const QString& proposed, const QString& filter) {
        asked << caption + " | " + proposed + " | " + filter;
        return answer;
    };
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->settleNavigation();
}

void TestLogPages::open(P page)
{
    window->showPage(page, true);
    window->settleNavigation();
    QCoreApplication::processEvents();
}

void TestLogPages::loggingPageShowsTheFiles_data()
{
    QTest::addColumn<int>("appBytes"); // -1: no file
    QTest::addColumn<int>("tunnelBytes");
    QTest::addColumn<QString>("appLine");
    QTest::addColumn<QString>("tunnelLine");
    QTest::addColumn<bool>("live");
    QTest::newRow("no files") << -1 << -1 << "App events · 0 B"
                              << "Connection events · 0 B" << false;
    QTest::newRow("two empty files") << 0 << 0 << "App events · 0 B"
                                     << "Connection events · 0 B" << false;
    QTest::newRow("app log only") << 1500 << -1 << "App events · 1 KB"
                                  << "Connection events · 0 B" << true;
    QTest::newRow("tunnel log only") << -1 << 2000000 << "App events · 0 B"
                                     << "Connection events · 1.9 MB" << true;
}

// Sizes as the page is shown; the save and clear rows grey while no log has content.
void TestLogPages::loggingPageShowsTheFiles()
{
    QFETCH(int, appBytes);
    QFETCH(int, tunnelBytes);
    QFETCH(QString, appLine);
    QFETCH(QString, tunnelLine);
    QFETCH(bool, live);
    if (appBytes >= 0) QVERIFY(writeFile(appLogPath(), numberedLines(appBytes)));
    if (tunnelBytes >= 0) QVERIFY(writeFile(tunnelLogPath(), numberedLines(tunnelBytes)));
    newWindow();
    open(P::Logging);
    QCOMPARE(window->pages->currentWidget(), static_cast<QWidget*>(logging()));
    QCOMPARE(logging()->appSizeLabel()->text(), appLine);
    QCOMPARE(logging()->tunnelSizeLabel()->text(), tunnelLine);
    const Qt::CursorShape shape = live ? Qt::PointingHandCursor : Qt::ArrowCursor;
    QCOMPARE(logging()->liveRows(), (QList<QWidget*>{logging()->saveAllRow(), logging()->clearRow()}));
    for (QWidget* row : logging()->liveRows()) {
        QCOMPARE(row->cursor().shape(), shape);
        for (QLabel* label : row->findChildren<QLabel*>()) {
            if (label->pixmap().isNull())
                QCOMPARE(label->styleSheet().contains(QLatin1String("55555A"), Qt::CaseInsensitive), !live);
        }
    }
}

// Greyed rows keep their actions: Save all still asks for a file, Clear still asks.
void TestLogPages::greyedRowsStillAnswer()
{
    newWindow();
    open(P::Logging);
    QCOMPARE(logging()->saveAllRow()->cursor().shape(), Qt::ArrowCursor);
    click(logging()->saveAllRow());
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].startsWith("Save | " +
                                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                 "/ORVO VPN-logs-"),
             qPrintable(asked[0]));
    QVERIFY(asked[0].endsWith(".zip | Archive files (*.zip)"));
    QVERIFY(toastTexts(window.get()).isEmpty()); // cancelled: nothing said
    click(logging()->clearRow());
    QVERIFY(sheetLabel(window.get(), QStringLiteral("Clear all logs?")));
    QVERIFY(sheetLabel(
        window.get(),
        QStringLiteral("App and tunnel logs will be deleted from the device and can't be restored")));
}

// A click anywhere on the card flips the switch and stores it; the switch
// itself acts only through the card, so one click is one flip.
void TestLogPages::recordingCardFlipsTheSwitch()
{
    newWindow();
    open(P::Logging);
    Toggle* toggle = logging()->recordingSwitch();
    QVERIFY(!toggle->isChecked());
    const QPoint atText(30, logging()->recordingCard()->height() / 2);
    send(logging()->recordingCard(), QEvent::MouseButtonPress, atText,
         logging()->recordingCard()->mapToGlobal(atText));
    send(logging()->recordingCard(), QEvent::MouseButtonRelease, atText,
         logging()->recordingCard()->mapToGlobal(atText));
    QVERIFY(toggle->isChecked());
    QVERIFY(QSettings().value(QStringLiteral("loggingEnabled")).toBool());
    QVERIFY(QSettings().value(QStringLiteral("logEnableDate")).toDateTime().isValid());
    QVERIFY(fileBytes(appLogPath()).contains("log recording enabled"));

    click(toggle);
    QVERIFY(!toggle->isChecked());
    QVERIFY(!QSettings().value(QStringLiteral("loggingEnabled")).toBool());
    QVERIFY(!QSettings().value(QStringLiteral("logEnableDate")).toDateTime().isValid());
}

// Recording switched on 20 days ago turns off at start-up; the page, built
// after that, shows it off, without running the switch's action.
void TestLogPages::expiredRecordingShowsOffSilently()
{
    QSettings().setValue(QStringLiteral("loggingEnabled"), true);
    QSettings().setValue(QStringLiteral("logEnableDate"), QDateTime::currentDateTime().addDays(-20));
    newWindow();
    QVERIFY(!logging()->recordingSwitch()->isChecked());
    open(P::Logging);
    QVERIFY(!logging()->recordingSwitch()->isChecked());
    QVERIFY(!QSettings().value(QStringLiteral("loggingEnabled")).toBool());
    QVERIFY(!QSettings().value(QStringLiteral("logEnableDate")).toDateTime().isValid());
    QVERIFY(!window->shellSection->logView->toPlainText().contains(QLatin1String("log recording enabled")));
    QVERIFY(!QFile::exists(appLogPath()));
}

// A 600,000-byte log: the viewer holds the lines that start within its last
// 524,288 bytes, the partial first one dropped.
void TestLogPages::viewerShowsTheLastHalfMebibyte()
{
    const QByteArray log = numberedLines(600000);
    QVERIFY(writeFile(appLogPath(), log));
    newWindow();
    window->shellSection->logStream = QStringLiteral("app");
    open(P::LogViewer);
    const QString text = viewer()->textView()->toPlainText();
    const QByteArray tail = log.right(LogViewerModel::kTailBytes);
    const QByteArray expected = tail.mid(tail.indexOf('\n') + 1);
    QCOMPARE(text.trimmed().toUtf8(), expected.trimmed());
    QVERIFY(text.startsWith(QLatin1String("line ")));
    QCOMPARE(viewer()->titleLabel()->fullText(), QStringLiteral("Application"));
    QVERIFY(viewer()->card()->isVisibleTo(viewer()));
    QVERIFY(!viewer()->emptyPlaceholder()->isVisibleTo(viewer()));
    QVERIFY(viewer()->saveButton()->isEnabled());
    QVERIFY(!viewer()->saveButton()->graphicsEffect());
    // A long log fills the page and scrolls inside its card.
    QTRY_COMPARE(viewer()->card()->height(), viewer()->scrollArea()->viewport()->height());
    QCOMPARE(viewer()->textView()->height(), viewer()->card()->height() - 32);
    // The newest lines are the ones in sight.
    QScrollBar* bar = viewer()->textView()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QTRY_COMPARE(bar->value(), bar->maximum());
}

// Opening the Tunnel row shows the service's log and stops the tail; the
// Application row starts it; going back stops it. A missing stream is "No logs yet".
void TestLogPages::streamRowsStartAndStopTheTail()
{
    QVERIFY(writeFile(tunnelLogPath(), "2024-05-01 10:00:00 tunnel up\n"));
    newWindow();
    open(P::Logging);
    click(logging()->tunnelSizeLabel());
    window->settleNavigation();
    QCOMPARE(window->pages->currentWidget(), static_cast<QWidget*>(viewer()));
    QCOMPARE(window->shellSection->logStream, QStringLiteral("tunnel"));
    QCOMPARE(viewer()->titleLabel()->fullText(), QStringLiteral("Tunnel"));
    QCOMPARE(viewer()->textView()->toPlainText(), QStringLiteral("2024-05-01 10:00:00 tunnel up"));
    QVERIFY(!window->shellSection->logViewer()->isFollowing());

    window->goBack();
    QCOMPARE(window->pages->currentWidget(), static_cast<QWidget*>(logging()));
    click(logging()->appSizeLabel());
    window->settleNavigation();
    QCOMPARE(viewer()->titleLabel()->fullText(), QStringLiteral("Application"));
    QVERIFY(window->shellSection->logViewer()->isFollowing());
    QVERIFY(viewer()->emptyPlaceholder()->isVisibleTo(viewer()));
    QVERIFY(!viewer()->card()->isVisibleTo(viewer()));
    QVERIFY(!viewer()->saveButton()->isEnabled());
    auto* faded = qobject_cast<QGraphicsOpacityEffect*>(viewer()->saveButton()->graphicsEffect());
    QVERIFY(faded);
    QCOMPARE(faded->opacity(), 0.4);

    window->goBack();
    QVERIFY(!window->shellSection->logViewer()->isFollowing());
}

// With recording on, appended lines show at the next poll; a half-written
// line waits for its line feed. Lines after "No logs yet" bring the card back.
void TestLogPages::tailTakesWholeLinesOnly()
{
    QSettings().setValue(QStringLiteral("loggingEnabled"), true);
    newWindow();
    QFile::remove(appLogPath());
    window->shellSection->logStream = QStringLiteral("app");
    open(P::LogViewer);
    QVERIFY(viewer()->emptyPlaceholder()->isVisibleTo(viewer()));

    window->appendLog(QStringLiteral("first tail line"));
    window->shellSection->pollLogTail();
    QVERIFY(viewer()->textView()->toPlainText().endsWith(QLatin1String("first tail line")));
    QVERIFY(viewer()->card()->isVisibleTo(viewer()));
    QVERIFY(!viewer()->emptyPlaceholder()->isVisibleTo(viewer()));
    QVERIFY(viewer()->saveButton()->isEnabled());

    QVERIFY(writeFile(appLogPath(), "2024-05-01T10:00:00 half a li", QIODevice::Append));
    window->shellSection->pollLogTail();
    QVERIFY(!viewer()->textView()->toPlainText().contains(QLatin1String("half a li")));
    QVERIFY(writeFile(appLogPath(), "ne, now whole\r\n", QIODevice::Append));
    window->shellSection->pollLogTail();
    QVERIFY(viewer()->textView()->toPlainText().endsWith(QLatin1String("half a line, now whole")));
    // A short log: the card is as tall as its lines, wrapped ones too (+ 32),
    // well inside the page, and the text needs no scroll bar of its own.
    QTRY_COMPARE(viewer()->textView()->height(), viewer()->card()->height() - 32);
    QVERIFY(viewer()->card()->height() < viewer()->scrollArea()->viewport()->height());
    QVERIFY(viewer()->textView()->document()->lineCount() > 2); // "… now whole" wraps
    QTRY_COMPARE(viewer()->textView()->verticalScrollBar()->maximum(), 0);
    QCOMPARE(viewer()->textView()->verticalScrollBar()->value(), 0);
}

// Clearing while the viewer follows the application log: the next tick finds
// the file shorter and reloads to "No logs yet"; the logging page shows 0 B
// 300 ms after the clearing.
void TestLogPages::clearingWhileFollowingShowsNoLogs()
{
    QVERIFY(writeFile(appLogPath(), numberedLines(5000)));
    newWindow();
    open(P::Logging);
    QCOMPARE(logging()->appSizeLabel()->text(), QStringLiteral("App events · 5 KB"));
    window->shellSection->logStream = QStringLiteral("app");
    open(P::LogViewer);
    QVERIFY(window->shellSection->logViewer()->isFollowing());
    QVERIFY(viewer()->card()->isVisibleTo(viewer()));

    window->shellSection->clearLogs();
    QTRY_VERIFY(toastTexts(window.get()).contains(kCleaned));
    QCOMPARE(QFileInfo(appLogPath()).size(), 0);
    window->shellSection->pollLogTail();
    QVERIFY(viewer()->textView()->toPlainText().isEmpty());
    QVERIFY(viewer()->emptyPlaceholder()->isVisibleTo(viewer()));
    QVERIFY(!viewer()->card()->isVisibleTo(viewer()));
    QVERIFY(!viewer()->saveButton()->isEnabled());
    QTRY_COMPARE(logging()->appSizeLabel()->text(), QStringLiteral("App events · 0 B"));
    QCOMPARE(logging()->clearRow()->cursor().shape(), Qt::ArrowCursor);
}

void TestLogPages::clearingGoesThroughTheService_data()
{
    QTest::addColumn<bool>("serviceListens");
    QTest::addColumn<QString>("toast");
    QTest::newRow("the service clears its log") << true << kCleaned;
    QTest::newRow("no service")
        << false
        << "Logs were not cleared: the service cannot be reached to clear the tunnel log (the service pipe "
           "is not connected)";
}

// The tunnel log is the service's: "cleanlogs" goes over the pipe, and only a
// log that really emptied counts; otherwise the error toast says why.
void TestLogPages::clearingGoesThroughTheService()
{
    QFETCH(bool, serviceListens);
    QFETCH(QString, toast);
    const QByteArray tunnel = numberedLines(3000);
    QVERIFY(writeFile(tunnelLogPath(), tunnel));
    QVERIFY(writeFile(appLogPath(), "2024-05-01T10:00:00 app\r\n"));
    FakePipeServer pipe;
    if (serviceListens) QVERIFY(pipe.listen());
    newWindow();
    if (serviceListens) QTRY_COMPARE(pipe.lines(), QByteArrayList{R"({"type":"status"})"});
    open(P::Logging);
    click(logging()->clearRow());
    QPushButton* clear = nullptr;
    for (QPushButton* button : window->sheets->sheetCard->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Clear")) clear = button;
    }
    QVERIFY(clear);
    clear->click();
    if (serviceListens) {
        QTRY_VERIFY(pipe.lines().contains(R"({"type":"cleanlogs"})"));
        // What the service does: empty the file, then note that it did.
        QVERIFY(writeFile(tunnelLogPath(), "2024-05-01 10:00:05 logs cleaned\n"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(window.get()).contains(toast), 5000);
    QCOMPARE(errorToasts(window.get()).contains(toast), !serviceListens);
    QCOMPARE(QFileInfo(appLogPath()).size(), 0);
    if (!serviceListens) QCOMPARE(fileBytes(tunnelLogPath()), tunnel); // never written by the interface
    const QString tunnelLine = serviceListens ? "Connection events · 33 B" : "Connection events · 3 KB";
    QTRY_COMPARE(logging()->tunnelSizeLabel()->text(), tunnelLine);
}

// The Save button writes the shown stream's whole file; Save all the archive;
// a cancelled dialog says nothing; a target that cannot be written says so.
void TestLogPages::savingAsksForAFile()
{
    const QByteArray log = numberedLines(700000); // more than the viewer shows
    QVERIFY(writeFile(appLogPath(), log));
    QVERIFY(writeFile(tunnelLogPath(), "tunnel\n"));
    newWindow();
    window->shellSection->logStream = QStringLiteral("app");
    open(P::LogViewer);
    answer = root.filePath(QStringLiteral("saved.log"));
    viewer()->saveButton()->click();
    QCOMPARE(fileBytes(answer), log);
    QCOMPARE(toastTexts(window.get()), QStringList{"Logs file saved"});
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QRegularExpression name("^Save \\| " + QRegularExpression::escape(documents) +
                                  "/ORVO VPN-app-\\d{8}-\\d{6}\\.log \\| Logs files \\(\\*\\.log\\)$");
    QVERIFY2(name.match(asked.value(0)).hasMatch(), qPrintable(asked.value(0)));

    dropToasts(window.get());
    answer = root.filePath(QStringLiteral("saved.zip"));
    window->shellSection->saveAllLogs();
    QVERIFY(fileBytes(answer).startsWith("PK\x03\x04"));
    QCOMPARE(toastTexts(window.get()), QStringList{"Logs file saved"});

    dropToasts(window.get());
    answer.clear();
    window->shellSection->exportLog();
    QCOMPARE(asked.size(), 3);
    QVERIFY(toastTexts(window.get()).isEmpty());

    answer = root.filePath(QStringLiteral("no-such-folder/saved.log"));
    window->shellSection->exportLog();
    QCOMPARE(errorToasts(window.get()), QStringList{"Failed to save logs. Try again later"});
    QVERIFY(window->shellSection->logView->toPlainText().contains(QLatin1String("log export failed: ")));
    QVERIFY(!QFile::exists(answer));
}

// The menu offers Copy only while the viewer holds text; Copy puts the text
// on the clipboard, Refresh reloads.
void TestLogPages::menuOffersCopyOnlyWithText()
{
    newWindow();
    window->shellSection->logStream = QStringLiteral("app");
    open(P::LogViewer);
    viewer()->menuButton()->click();
    QVERIFY(sheetLabel(window.get(), QStringLiteral("Refresh")));
    QVERIFY(!sheetLabel(window.get(), QStringLiteral("Copy")));

    QVERIFY(writeFile(appLogPath(), "2024-05-01T10:00:00 one\r\n2024-05-01T10:00:01 two\r\n"));
    click(sheetLabel(window.get(), QStringLiteral("Refresh")));
    QTRY_VERIFY(!window->sheets->sheetOverlay);
    QCOMPARE(viewer()->textView()->toPlainText(),
             QStringLiteral("2024-05-01T10:00:00 one\n2024-05-01T10:00:01 two"));

    viewer()->menuButton()->click();
    QVERIFY(sheetLabel(window.get(), QStringLiteral("Refresh")));
    click(sheetLabel(window.get(), QStringLiteral("Copy")));
    QCOMPARE(QApplication::clipboard()->text(), viewer()->textView()->toPlainText());
    QCOMPARE(toastTexts(window.get()), QStringList{"Copied"});
}

void TestLogPages::shoot(const QString& name)
{
    window->settleNavigation();
    finishAnimations(window.get());
    QCoreApplication::processEvents();
    QVERIFY(window->grab().toImage().save(QDir(kShots).filePath(name)));
}

void TestLogPages::screenshots()
{
    QByteArray sample;
    for (int i = 0; i < 40; ++i)
        sample += "2024-05-01T10:" + QByteArray::number(10 + i / 60) + ":" + QByteArray::number(10 + i % 50) +
                  " status: connected rx=" + QByteArray::number(i * 1337) +
                  " tx=" + QByteArray::number(i * 421) + "\r\n";
    for (const bool light : {false, true}) {
        lightTheme = light;
        activePalette = light ? &kLightPalette : &kDarkPalette;
        qApp->setStyleSheet(applicationStyleSheet(*activePalette));
        QSettings().setValue(QStringLiteral("loggingEnabled"), true);
        QVERIFY(writeFile(appLogPath(), sample));
        QVERIFY(writeFile(tunnelLogPath(), sample.left(1800)));
        newWindow();
        const QString theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        for (int i = 0; i < 12; ++i)
            window->appendLog(QStringLiteral("ipc: status connected=%1 attempt=%2").arg(i % 2).arg(i));
        open(P::Log);
        shoot(QStringLiteral("logs-page-02-log-%1.png").arg(theme));
        open(P::Logging);
        shoot(QStringLiteral("logs-page-24-logging-%1.png").arg(theme));
        window->shellSection->askClearLogs();
        shoot(QStringLiteral("logs-sheet-clear-%1.png").arg(theme));
        window->sheets->closeSheet();
        window->shellSection->logStream = QStringLiteral("app");
        open(P::LogViewer);
        window->shellSection->layoutLogView(); // as the second layout, 150 ms after the reload, leaves it
        shoot(QStringLiteral("logs-page-25-viewer-%1.png").arg(theme));
        viewer()->menuButton()->click();
        shoot(QStringLiteral("logs-sheet-menu-%1.png").arg(theme));
        window->sheets->closeSheet();
        QFile::remove(appLogPath());
        window->shellSection->refreshLogViewerPage();
        shoot(QStringLiteral("logs-page-25-empty-%1.png").arg(theme));
        UpdateOffer offer;
        offer.manifest = {QStringLiteral("0.10.0"),
                          QStringLiteral("Faster reconnects after sleep, and a clearer server list."),
                          QStringLiteral("https://updates.example/orvo.run"), QStringLiteral("ab")};
        window->shellSection->showUpdateAvailable(offer);
        shoot(QStringLiteral("update-sheet-offer-%1.png").arg(theme));
        UpdateProgressSheet::open(*window->sheets, QStringLiteral("0.10.0"))->setProgress(1258291, 3145728);
        shoot(QStringLiteral("update-sheet-progress-%1.png").arg(theme));
        window->sheets->closeSheet();
    }
}

QTEST_MAIN(TestLogPages)
#include "test-log-pages.moc"
