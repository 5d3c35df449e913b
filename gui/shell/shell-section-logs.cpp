// The client shell's log pages, log export and clearing, and the update check
// of the shell's section: pages 2, 24 and 25 (gui/shell/pages) wired to the
// viewer model, the cleaner and the update checker, one of each per window.
#include "gui/shell/shell-section.h"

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
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/ready-sheets.h"
#include "gui/widgets/toasts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

constexpr int kToastMs = 4000;
// Pause between the end of a clearing and the re-reading of the logging state.
constexpr int kRefreshAfterClearMs = 300;

} // namespace

// ---- pages ---------------------------------------------------------------------

QWidget* ShellSection::buildLogPage()
{
    auto* page = new LogPage(*context.toolkit);
    logView = page->view();
    // The page is built when first shown: what was logged before comes first.
    for (const QString& line : ports.applicationLog->shownLines())
        page->view()->appendPlainText(line);
    // Connected after the backlog is copied, so new lines land below it. The view is the receiver,
    // so the connection ends with it.
    connect(ports.applicationLog, &ApplicationLog::lineShown, page->view(), &QPlainTextEdit::appendPlainText);
    return page;
}

// The page only reports what the user asked for; the section does the work. The pointer kept here
// lets refreshLoggingPage reach the page later, and it turns null by itself if the page is
// deleted.
QWidget* ShellSection::buildLoggingPage()
{
    auto* page = new LoggingPage(*context.toolkit);
    loggingPage = page;
    connect(page, &LoggingPage::recordingChanged, this, &ShellSection::setLoggingEnabled);
    connect(page, &LoggingPage::streamRequested, this, [this](const QString& stream) {
        // Set before the page is shown: the viewer's refresh step hands logStream to the model,
        // and with the order reversed it could load the stream chosen before.
        logStream = stream;
        context.showPage(OrvoUi::PageId::LogViewer, true);
    });
    connect(page, &LoggingPage::saveAllRequested, this, &ShellSection::saveAllLogs);
    connect(page, &LoggingPage::clearRequested, this, &ShellSection::askClearLogs);
    return page;
}

QWidget* ShellSection::buildLogViewerPage()
{
    auto* page = new LogViewerPage(*context.toolkit);
    logViewerPage = page;
    connect(page, &LogViewerPage::saveRequested, this, &ShellSection::exportLog);
    connect(page, &LogViewerPage::menuRequested, this, &ShellSection::openLogMenuSheet);
    // Asking through logViewer() creates the model if a poll or refresh has not done so already,
    // so page and polling share one model.
    LogViewerModel* model = logViewer();
    // The title is read from the model at each reload because the same page serves whichever
    // stream was chosen last. With the page as context object, the lambda cannot run after the
    // page is gone.
    connect(model, &LogViewerModel::reloaded, page, [page, model](const QString& text) {
        page->setTitle(model->title());
        page->showText(text);
    });
    // New lines are added to the text already there, without a full reload.
    connect(model, &LogViewerModel::appended, page, &LogViewerPage::appendLines);
    return page;
}

// Reads the state once and gives the same snapshot to the application page's row and to the
// logging page, so the two agree. It also runs from the timer after a clearing, hence the checks:
// either receiver may be absent.
void ShellSection::refreshLoggingPage()
{
    const LoggingPageState now = readLoggingPageState();
    if (ports.showLoggingState) ports.showLoggingState(now.stateText());
    if (loggingPage) loggingPage->showState(now);
}

// Shown: reload, then follow the application log (never the tunnel log).
void ShellSection::refreshLogViewerPage()
{
    // The stream goes in before pageShown, so that the load is for the chosen log. The menu
    // sheet's refresh action takes this same path.
    logViewer()->setStream(logStream);
    logViewer()->pageShown();
}

void ShellSection::hideLogViewerPage()
{
    logViewer()->pageHidden();
}

void ShellSection::pollLogTail()
{
    logViewer()->poll();
}

void ShellSection::layoutLogView()
{
    // Does nothing until the viewer page has been built.
    if (logViewerPage) logViewerPage->layoutLogView();
}

void ShellSection::setLoggingEnabled(bool on)
{
    ports.applicationLog->setLoggingEnabled(on);
}

LogViewerModel* ShellSection::logViewer()
{
    if (!logViewerModel) logViewerModel = new LogViewerModel(this);
    return logViewerModel;
}

// ---- export, copy and clearing -----------------------------------------------

// The frame asks (its Save dialog, or what a test put in); empty: cancelled.
QString ShellSection::chooseTarget(const QString& proposed, const QString& filter)
{
    // A port left unset gives the same empty string as a cancelled dialog, so callers have one
    // case to test.
    return ports.askSaveFileName ? ports.askSaveFileName(saveDialogCaption(), proposed, filter) : QString();
}

void ShellSection::showToast(const QString& text, int durationMs, bool error, bool accent)
{
    ::showToast(*context.toolkit, text, durationMs, error, accent);
}

void ShellSection::exportLog()
{
    const QString target = chooseTarget(proposedLogPath(logStream), logFileFilter());
    if (target.isEmpty()) return;
    // The leading :: picks the free function; inside this class the plain name means the method,
    // which takes no arguments. The same holds for the other :: calls here.
    const LogSaveOutcome outcome = ::exportLog(logStream, target);
    // The error detail goes to the log, while the user sees the outcome's own toast text, marked
    // as an error when nothing was saved.
    if (!outcome.saved) context.appendLog(QStringLiteral("log export failed: %1").arg(outcome.error));
    showToast(outcome.toast, kToastMs, !outcome.saved);
}

void ShellSection::saveAllLogs()
{
    const QString target = chooseTarget(proposedLogPath(QStringLiteral("all")), archiveFileFilter());
    if (target.isEmpty()) return;
    const LogSaveOutcome outcome = ::saveAllLogs(target);
    if (!outcome.saved) context.appendLog(QStringLiteral("log archive failed: %1").arg(outcome.error));
    showToast(outcome.toast, kToastMs, !outcome.saved);
}

void ShellSection::openLogMenuSheet()
{
    // False both when the viewer was never built and when its document is empty.
    const bool hasText = logViewerPage && !logViewerPage->textView()->document()->isEmpty();
    ::openLogMenuSheet(
        *context.sheets, hasText, [this] { refreshLogViewerPage(); }, [this] { copyLogs(); });
}

void ShellSection::copyLogs()
{
    if (!logViewerPage) return;
    // Takes the whole text now in the view, not a selection and not the log file, so lines not yet
    // shown are not copied.
    QGuiApplication::clipboard()->setText(clipboardLogText(logViewerPage->textView()->toPlainText()));
    showToast(copiedToastText(), kToastMs, false, true);
}

void ShellSection::askClearLogs()
{
    // Nothing is cleared here: clearLogs runs only from the callback handed to the question sheet.
    const ClearLogsQuestion question = clearLogsQuestion();
    ::openQuestionSheet(
        *context.sheets, question.title, question.text, question.confirm, question.cancel,
        [this] { clearLogs(); }, true, false);
}

void ShellSection::clearLogs()
{
    // The result arrives through the cleaner's finished signal, in onLogsCleared.
    logCleaner()->start();
}

// A clearing that did not take says why, never "Logs have been cleaned up".
void ShellSection::onLogsCleared(bool ok, const QString& message)
{
    showToast(message, kToastMs, !ok);
    QTimer::singleShot(kRefreshAfterClearMs, this, &ShellSection::refreshLoggingPage);
}

LogCleaner* ShellSection::logCleaner()
{
    // Returning early keeps the connection below to one per cleaner; connecting on every call
    // would show several toasts for one clearing.
    if (logClearing) return logClearing;
    logClearing = new LogCleaner(&serviceLogSender, this);
    connect(logClearing, &LogCleaner::finished, this, &ShellSection::onLogsCleared);
    return logClearing;
}

// ---- update check ----------------------------------------------------------------

void ShellSection::checkForUpdates(bool silent)
{
    updateChecker()->checkForUpdates(silent);
}

void ShellSection::onCheckUpdatesClicked()
{
    // Not silent, unlike the check at start-up, because the user asked for this one.
    checkForUpdates(false);
}

// 4000 ms after the window is shown; silent, and only with `updateCheck` on.
void ShellSection::onStartupUpdateCheck()
{
    updateChecker()->startupCheck();
}

void ShellSection::showUpdateAvailable(const UpdateOffer& offer)
{
    // The callback runs after this method has returned, when the offer reference may no longer be
    // valid, so it captures its own copy of the manifest.
    const UpdateManifest manifest = offer.manifest;
    ::openQuestionSheet(
        *context.sheets, offer.title(), offer.text(), UpdateOffer::confirmLabel(), UpdateOffer::cancelLabel(),
        [this, manifest] {
            // The sheet opens before the download starts, so the first progress signal already
            // finds it.
            updateProgress = UpdateProgressSheet::open(*context.sheets, manifest.version);
            downloadUpdate(manifest.url, manifest.sha256);
        },
        false, false);
}

void ShellSection::downloadUpdate(const QString& url, const QString& sha256)
{
    updateChecker()->downloadUpdate(url, sha256);
}

// Builds the checker once and wires all its signals here, so a second call adds no duplicate
// connections. The path runs from updateAvailable to the question sheet, then to downloadUpdate,
// and back through downloadProgress and downloadFinished to the progress sheet.
UpdateChecker* ShellSection::updateChecker()
{
    if (updateCheck) return updateCheck;
    updateCheck = new UpdateChecker(this);
    updateCheck->setNetworkManager(windowNetworkManager());
    updateCheck->logSink = [this](const QString& line) { context.appendLog(line); };
    connect(updateCheck, &UpdateChecker::toast, this,
            [this](const QString& text, int ms, bool error) { showToast(text, ms, error); });
    connect(updateCheck, &UpdateChecker::updateAvailable, this, &ShellSection::showUpdateAvailable);
    connect(updateCheck, &UpdateChecker::downloadProgress, this, [this](qint64 received, qint64 total) {
        // updateProgress is a guarded pointer, null once the sheet is deleted; progress arriving
        // after that is dropped.
        if (updateProgress) updateProgress->setProgress(received, total);
    });
    connect(updateCheck, &UpdateChecker::downloadFinished, this, [this](bool started) {
        // closeSheet names no particular sheet, so without this return a failed download could
        // close another one opened since.
        if (!updateProgress) return;
        if (started)
            updateProgress->showStarting();
        else
            context.sheets->closeSheet();
    });
    // The installer runs: leave as the tray's Quit does.
    connect(updateCheck, &UpdateChecker::quitRequested, this, &ShellSection::onTrayQuit);
    return updateCheck;
}

QNetworkAccessManager* ShellSection::windowNetworkManager()
{
    // Parented to the section, which deletes it; later calls return the same manager.
    if (!networkManager) networkManager = new QNetworkAccessManager(this);
    return networkManager;
}
