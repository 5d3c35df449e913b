// The client shell's log pages, log export and clearing, and the update check
// in the main window: pages 2, 24 and 25 (gui/shell/pages) wired to the
// viewer model, the cleaner and the update checker, one of each per window.
// Built into orvo-gui (gui/app).
#include "gui/app/mainwindow.h"

#include "gui/base/text-translation.h"
#include "gui/shell/application-log.h"
#include "gui/shell/log-cleaner.h"
#include "gui/shell/log-export.h"
#include "gui/shell/log-viewer-model.h"
#include "gui/shell/logging-page-state.h"
#include "gui/shell/pages/log-menu-sheet.h"
#include "gui/shell/pages/log-page.h"
#include "gui/shell/pages/log-viewer-page.h"
#include "gui/shell/pages/logging-page.h"
#include "gui/shell/pages/update-progress-sheet.h"
#include "gui/shell/update-checker.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

constexpr int kToastMs = 4000;
constexpr int kRefreshAfterClearMs = 300;

// The platform's Save dialog, unless the window was given another way to ask.
QString chooseTarget(MainWindow* window, const QString& proposed, const QString& filter)
{
    if (window->askSaveFileName) return window->askSaveFileName(saveDialogCaption(), proposed, filter);
    return QFileDialog::getSaveFileName(window, saveDialogCaption(), proposed, filter);
}

} // namespace

// ---- pages ---------------------------------------------------------------------

QWidget* MainWindow::buildLogPage()
{
    auto* page = new LogPage(toolkit);
    logView = page->view();
    connect(applicationLog, &ApplicationLog::lineShown, page->view(), &QPlainTextEdit::appendPlainText);
    return page;
}

QWidget* MainWindow::buildLoggingPage()
{
    auto* page = new LoggingPage(toolkit);
    loggingPage = page;
    connect(page, &LoggingPage::recordingChanged, this, &MainWindow::setLoggingEnabled);
    connect(page, &LoggingPage::streamRequested, this, [this](const QString& stream) {
        logStream = stream;
        showPage(OrvoUi::PageId::LogViewer, true);
    });
    connect(page, &LoggingPage::saveAllRequested, this, &MainWindow::saveAllLogs);
    connect(page, &LoggingPage::clearRequested, this, &MainWindow::askClearLogs);
    return page;
}

QWidget* MainWindow::buildLogViewerPage()
{
    auto* page = new LogViewerPage(toolkit);
    logViewerPage = page;
    connect(page, &LogViewerPage::saveRequested, this, &MainWindow::exportLog);
    connect(page, &LogViewerPage::menuRequested, this, &MainWindow::openLogMenuSheet);
    LogViewerModel* model = logViewer();
    connect(model, &LogViewerModel::reloaded, page, [page, model](const QString& text) {
        page->setTitle(model->title());
        page->showText(text);
    });
    connect(model, &LogViewerModel::appended, page, &LogViewerPage::appendLines);
    return page;
}

void MainWindow::refreshLoggingPage()
{
    const LoggingPageState now = readLoggingPageState();
    showLoggingStatus(now.stateText());
    if (loggingPage) loggingPage->showState(now);
}

// Shown: reload, then follow the application log (never the tunnel log).
void MainWindow::refreshLogViewerPage()
{
    logViewer()->setStream(logStream);
    logViewer()->pageShown();
}

void MainWindow::hideLogViewerPage()
{
    logViewer()->pageHidden();
}

void MainWindow::pollLogTail()
{
    logViewer()->poll();
}

void MainWindow::layoutLogView()
{
    if (logViewerPage) logViewerPage->layoutLogView();
}

void MainWindow::setLoggingEnabled(bool on)
{
    applicationLog->setLoggingEnabled(on);
}

LogViewerModel* MainWindow::logViewer()
{
    if (!logViewerModel) logViewerModel = new LogViewerModel(this);
    return logViewerModel;
}

// ---- export, copy and clearing -----------------------------------------------

void MainWindow::exportLog()
{
    const QString target = chooseTarget(this, proposedLogPath(logStream), logFileFilter());
    if (target.isEmpty()) return;
    const LogSaveOutcome outcome = ::exportLog(logStream, target);
    if (!outcome.saved) appendLog(QStringLiteral("log export failed: %1").arg(outcome.error));
    showToast(outcome.toast, kToastMs, !outcome.saved);
}

void MainWindow::saveAllLogs()
{
    const QString target = chooseTarget(this, proposedLogPath(QStringLiteral("all")), archiveFileFilter());
    if (target.isEmpty()) return;
    const LogSaveOutcome outcome = ::saveAllLogs(target);
    if (!outcome.saved) appendLog(QStringLiteral("log archive failed: %1").arg(outcome.error));
    showToast(outcome.toast, kToastMs, !outcome.saved);
}

void MainWindow::openLogMenuSheet()
{
    const bool hasText = logViewerPage && !logViewerPage->textView()->document()->isEmpty();
    ::openLogMenuSheet(
        *sheets, hasText, [this] { refreshLogViewerPage(); }, [this] { copyLogs(); });
}

void MainWindow::copyLogs()
{
    if (!logViewerPage) return;
    QGuiApplication::clipboard()->setText(clipboardLogText(logViewerPage->textView()->toPlainText()));
    showToast(copiedToastText(), kToastMs, false, true);
}

void MainWindow::askClearLogs()
{
    const ClearLogsQuestion question = clearLogsQuestion();
    openQuestionSheet(
        question.title, question.text, question.confirm, question.cancel, [this] { clearLogs(); }, true);
}

void MainWindow::clearLogs()
{
    logCleaner()->start();
}

// A clearing that did not take says why, never "Logs have been cleaned up".
void MainWindow::onLogsCleared(bool ok, const QString& message)
{
    showToast(message, kToastMs, !ok);
    QTimer::singleShot(kRefreshAfterClearMs, this, &MainWindow::refreshLoggingPage);
}

LogCleaner* MainWindow::logCleaner()
{
    if (logClearing) return logClearing;
    logClearing = new LogCleaner(&serviceLogSender, this);
    connect(logClearing, &LogCleaner::finished, this, &MainWindow::onLogsCleared);
    return logClearing;
}

// ---- update check ----------------------------------------------------------------

void MainWindow::checkForUpdates(bool silent)
{
    updateChecker()->checkForUpdates(silent);
}

void MainWindow::onCheckUpdatesClicked()
{
    checkForUpdates(false);
}

// 4000 ms after the window is shown; silent, and only with `updateCheck` on.
void MainWindow::onStartupUpdateCheck()
{
    updateChecker()->startupCheck();
}

void MainWindow::showUpdateAvailable(const UpdateOffer& offer)
{
    const UpdateManifest manifest = offer.manifest;
    openQuestionSheet(offer.title(), offer.text(), UpdateOffer::confirmLabel(), UpdateOffer::cancelLabel(),
                      [this, manifest] {
                          updateProgress = UpdateProgressSheet::open(*sheets, manifest.version);
                          downloadUpdate(manifest.url, manifest.sha256);
                      });
}

void MainWindow::downloadUpdate(const QString& url, const QString& sha256)
{
    updateChecker()->downloadUpdate(url, sha256);
}

UpdateChecker* MainWindow::updateChecker()
{
    if (updateCheck) return updateCheck;
    updateCheck = new UpdateChecker(this);
    updateCheck->setNetworkManager(windowNetworkManager());
    updateCheck->logSink = [this](const QString& line) { appendLog(line); };
    connect(updateCheck, &UpdateChecker::toast, this,
            [this](const QString& text, int ms, bool error) { showToast(text, ms, error); });
    connect(updateCheck, &UpdateChecker::updateAvailable, this, &MainWindow::showUpdateAvailable);
    connect(updateCheck, &UpdateChecker::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (updateProgress) updateProgress->setProgress(received, total);
    });
    connect(updateCheck, &UpdateChecker::downloadFinished, this, [this](bool started) {
        if (!updateProgress) return;
        if (started)
            updateProgress->showStarting();
        else
            closeSheet();
    });
    // The installer runs: leave as the tray's Quit does.
    connect(updateCheck, &UpdateChecker::quitRequested, this, &MainWindow::onTrayQuit);
    return updateCheck;
}

QNetworkAccessManager* MainWindow::windowNetworkManager()
{
    if (!networkManager) networkManager = new QNetworkAccessManager(this);
    return networkManager;
}
