// Subscriptions and backups in the main window: pages 30 and 10, the fetches'
// toasts and progress, the 6-hour refresh, and the backup's save and restore
// with their questions. The work is SubscriptionManager's and BackupRestore's
// (gui/profiles); this file only asks, shows and refreshes. Built into
// orvo-gui (gui/app).
#include "gui/app/mainwindow.h"

#include "gui/base/text-translation.h"
#include "gui/profiles/backup-document.h"
#include "gui/profiles/backup-restore.h"
#include "gui/profiles/pages/add-connection-page.h"
#include "gui/profiles/pages/backup-page.h"
#include "gui/profiles/pages/fetch-progress-strip.h"
#include "gui/profiles/pages/subscriptions-page.h"
#include "gui/profiles/subscription-manager.h"
#include "gui/settings/restored-setting-rules.h"
#include "gui/widgets/toggle.h"

#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

using P = OrvoUi::PageId;

namespace {

// In milliseconds, for the backup's save and restore messages. Refusals and restore notices pass
// their own longer times, 5000 and 6000.
constexpr int kBackupToastMs = 4000;

// Both file dialogs take their filter from here. t() runs at each call, so the text is chosen when
// a dialog is about to open, not during static initialisation.
QString backupFilter()
{
    return t("Backup files (*.backup)", "Файлы резервных копий (*.backup)");
}

} // namespace

// ---- subscriptions ---------------------------------------------------------------------

SubscriptionManager* MainWindow::subscriptionManager()
{
    // The manager is made on first use and kept. Returning here on later calls also keeps the
    // connections below from being made twice, which would double each toast and log line.
    if (subscriptions) return subscriptions;
    subscriptions = new SubscriptionManager(&servers, profileSettings, this);
    // Set before the pointer is handed out, so no caller can start a fetch without the window's
    // network manager.
    subscriptions->setNetworkAccessManager(windowNetworkManager());
    connect(subscriptions, &SubscriptionManager::toastRequested, this,
            [this](const QString& text, int ms, bool error) { showToast(text, ms, error); });
    connect(subscriptions, &SubscriptionManager::logLine, this, &MainWindow::appendLog);
    connect(subscriptions, &SubscriptionManager::subscriptionsChanged, this,
            &MainWindow::refreshSubscriptionsList);
    // The four fetch signals share one pattern: record the change in subscriptionFetches under the
    // url, then redraw. Drawing first would show the state before the signal.
    connect(subscriptions, &SubscriptionManager::fetchStarted, this, [this](const QString& url) {
        subscriptionFetches.started(url);
        showSubscriptionFetches();
    });
    connect(subscriptions, &SubscriptionManager::fetchProgress, this,
            [this](const QString& url, qint64 received, qint64 total) {
                subscriptionFetches.progressed(url, received, total);
                showSubscriptionFetches();
            });
    connect(subscriptions, &SubscriptionManager::stagingProgress, this,
            [this](const QString& url, int done, int total) {
                subscriptionFetches.staged(url, done, total);
                showSubscriptionFetches();
            });
    connect(subscriptions, &SubscriptionManager::fetchFinished, this, [this](const QString& url) {
        subscriptionFetches.finished(url);
        showSubscriptionFetches();
    });
    return subscriptions;
}

// Like the other forwarders below, this goes through subscriptionManager() and not the member
// pointer, because it may be the first call that needs the manager.
void MainWindow::importSubscription(const QString& url, const QString& name)
{
    subscriptionManager()->importSubscription(url, name);
}

QJsonArray MainWindow::loadSubscriptions()
{
    return subscriptionManager()->loadSubscriptions();
}

void MainWindow::checkSubscriptionExpiry()
{
    subscriptionManager()->checkSubscriptionExpiry();
}

void MainWindow::updateSubscriptions()
{
    subscriptionManager()->updateSubscriptions();
}

// A failure shows the manager's error under the headline; success says nothing here. The list is
// not redrawn by this method: that follows the manager's subscriptionsChanged signal.
void MainWindow::deleteSubscription(const QString& id)
{
    QString error;
    if (!subscriptionManager()->deleteSubscription(id, &error))
        showToast(t("Cannot delete the subscription", "Не удалось удалить подписку") + QLatin1Char('\n') +
                      error,
                  5000, true);
}

void MainWindow::onStartupSubscriptionCheck()
{
    subscriptionManager()->onStartupSubscriptionCheck();
}

void MainWindow::onSubscriptionTimer()
{
    subscriptionManager()->onSubscriptionTimer();
}

// Either page may not exist yet when a fetch reports, so each is tested on its own. Nothing is
// lost by skipping one: subscriptionFetches keeps the state, and the next call passes all of it,
// not just the last change.
void MainWindow::showSubscriptionFetches()
{
    if (subscriptionsPage) subscriptionsPage->showFetches(subscriptionFetches);
    if (addPage && addPage->fetchProgress()) addPage->fetchProgress()->showFetches(subscriptionFetches);
}

QWidget* MainWindow::buildSubscriptionsPage()
{
    // A missing key reads as false, so automatic updating stays off until the user turns it on.
    const bool autoUpdate = profileSettings->value(QStringLiteral("subscriptionAutoUpdate"), false).toBool();
    auto* page = new SubscriptionsPage(toolkit, autoUpdate);
    // Must be set before refreshSubscriptionsList() below, which returns at once while the pointer
    // is null and would leave the new page without rows.
    subscriptionsPage = page;
    subscriptionList = page->listLayout();
    connect(page, &SubscriptionsPage::addRequested, this, &MainWindow::importSubscription);
    connect(page, &SubscriptionsPage::updateRequested, this, &MainWindow::onUpdateSubscriptionClicked);
    connect(page, &SubscriptionsPage::deleteRequested, this, &MainWindow::onDeleteSubscriptionClicked);
    // Only stored: the start-up check and the timer read it when they run.
    connect(page, &SubscriptionsPage::autoUpdateChanged, this,
            [this](bool on) { profileSettings->setValue(QStringLiteral("subscriptionAutoUpdate"), on); });
    refreshSubscriptionsList();
    return page;
}

void MainWindow::refreshSubscriptionsList()
{
    // subscriptionsChanged can arrive before the page is built. Skipping is harmless, since
    // building the page calls this method again.
    if (!subscriptionsPage) return;
    subscriptionsPage->setRows(subscriptionListRows(loadSubscriptions()));
    // Given again after the rows, so a list that changes in the middle of a fetch shows the
    // current progress without waiting for the next signal.
    subscriptionsPage->showFetches(subscriptionFetches);
}

void MainWindow::onAddSubscriptionClicked()
{
    if (subscriptionsPage) subscriptionsPage->onAddClicked();
}

// Updating one row is an import with the same url and name; there is no separate path for it in
// the window.
void MainWindow::onUpdateSubscriptionClicked(const QString& url, const QString& name)
{
    importSubscription(url, name);
}

void MainWindow::onDeleteSubscriptionClicked(const QString& id, const QString& name)
{
    // The id is copied into the callback, because the reference may no longer be valid when the
    // user answers. Deletion starts only from that callback.
    openQuestionSheet(
        t("Delete subscription?", "Удалить подписку?"),
        name + QStringLiteral(" — ") + t("its servers will be removed.", "её серверы будут удалены."),
        t("Continue", "Продолжить"), t("Cancel", "Отменить"), [this, id] { deleteSubscription(id); }, true);
}

// ---- backup and restore ------------------------------------------------------------------

QWidget* MainWindow::buildBackupPage()
{
    auto* page = new BackupPage(toolkit);
    backupPage = page;
    connect(page, &BackupPage::makeBackupRequested, this, &MainWindow::onMakeBackupClicked);
    connect(page, &BackupPage::restoreRequested, this, &MainWindow::onRestoreBackupClicked);
    return page;
}

QJsonObject MainWindow::buildBackupJson()
{
    // The leading :: is needed: without it the name finds this member, which takes no arguments,
    // and the call does not compile.
    return ::buildBackupJson(servers, *profileSettings);
}

// Restores a document that is already parsed. Unlike restoreBackupFrom() it asks nothing, does not
// look at the tunnel and does not go to the home page, so the caller decides on those. On false
// the reason is in error and no notices are shown.
bool MainWindow::restoreBackup(const QJsonObject& document, QString* error)
{
    BackupRestore restorer(
        &serverStore(), profileSettings, [this](bool on) { setAutostart(on); },
        RestoredSettingRules::forRestore());
    if (!restorer.restoreBackup(document, error)) return false;
    showRestoreNotices(restorer.notices());
    return true;
}

// The file holds every key and password in the clear: the user hears it first.
void MainWindow::onMakeBackupClicked()
{
    openQuestionSheet(t("The backup is not encrypted", "Резервная копия не зашифрована"), backupWarningText(),
                      t("Continue", "Продолжить"), t("Cancel", "Отменить"), [this] { saveBackup(); });
}

void MainWindow::saveBackup()
{
    const QString caption = t("Save backup file", "Сохранить резервную копию");
    const QString proposed =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/ORVO.backup");
    // askSaveFileName, when set, takes the place of the system dialog and gets the same caption,
    // proposed path and filter.
    const QString path = askSaveFileName
                             ? askSaveFileName(caption, proposed, backupFilter())
                             : QFileDialog::getSaveFileName(this, caption, proposed, backupFilter());
    // An empty path means the dialog was cancelled, so it ends without a message.
    if (path.isEmpty()) return;
    QString error;
    // The document is built only now, after the path is chosen, so it holds the servers and
    // settings as they are at the moment of writing.
    if (!writeBackupFile(path, buildBackupJson(), &error)) {
        // The path is filled in before the error is appended, so a percent sequence inside the
        // error text is not taken for a placeholder.
        showToast(t("Cannot write %1", "Не удалось записать %1").arg(path) + QLatin1Char('\n') + error,
                  kBackupToastMs, true);
        return;
    }
    showToast(t("Backup file saved", "Резервная копия сохранена"), kBackupToastMs);
}

void MainWindow::onRestoreBackupClicked()
{
    const QString caption = t("Open backup file", "Открыть резервную копию");
    const QString path = pickOpenFile
                             ? pickOpenFile(caption, backupFilter())
                             : QFileDialog::getOpenFileName(this, caption, QString(), backupFilter());
    if (path.isEmpty()) return;
    // Only the path has been chosen so far; the file is first read in restoreBackupFrom(), after
    // the user agrees.
    openQuestionSheet(t("Import settings from a backup file?", "Импортировать настройки из резервной копии?"),
                      t("All current settings will be reset", "Все текущие настройки будут сброшены"),
                      t("Continue", "Продолжить"), t("Cancel", "Отменить"),
                      [this, path] { restoreBackupFrom(path); });
}

void MainWindow::restoreBackupFrom(const QString& path)
{
    BackupRestore restorer(
        &serverStore(), profileSettings, [this](bool on) { setAutostart(on); },
        RestoredSettingRules::forRestore());
    // The tunnel's state is read here, after the question, so a connection made while the sheet
    // was open counts.
    const BackupRestore::Result result = restorer.restoreFile(path, state->tunnelConnected());
    // There is no default branch, and each case returns. A new Outcome needs its own case, or the
    // restore would end without a message.
    switch (result.outcome) {
    case BackupRestore::Outcome::Restored:
        finishRestore();
        return showRestoreNotices(result.notices);
    case BackupRestore::Outcome::TunnelUp:
        return showToast(
            t("Cannot restore backup settings during active connection",
              "Невозможно восстановить настройки из резервной копии во время активного соединения"),
            kBackupToastMs);
    case BackupRestore::Outcome::NeedsConfirmation:
        // The parsed profile travels with the result, so the file is not read again after the
        // second question.
        return confirmSingleProfile(result.profile);
    case BackupRestore::Outcome::Refused:
        // The log gets result.error, while the user sees result.message.
        appendLog(QStringLiteral("backup restore refused: %1").arg(result.error));
        return showToast(result.message, 5000, true);
    case BackupRestore::Outcome::ImportFailed:
        appendLog(importFailureLogLine(path, result.error));
        return showImportError(result.error, false);
    case BackupRestore::Outcome::WriteFailed:
        appendLog(QStringLiteral("backup restore failed: %1").arg(result.error));
        // Names result.path, the file that could not be written, and not path, which is the backup
        // being read.
        return showToast(t("Cannot write %1", "Нельзя записать %1").arg(result.path), kBackupToastMs, true);
    }
}

// A file that is not a backup replaces the default server file only when the
// user says so.
void MainWindow::confirmSingleProfile(const QJsonObject& profile)
{
    openQuestionSheet(
        t("This file is not a backup", "Этот файл — не резервная копия"),
        t("It holds one server. It will replace the default server and become the current one.",
          "В нём один сервер. Он заменит сервер по умолчанию и станет текущим."),
        t("Import", "Импортировать"), t("Cancel", "Отменить"),
        [this, profile] { applySingleProfile(profile); }, true);
}

void MainWindow::applySingleProfile(const QJsonObject& profile)
{
    // Tested again because the tunnel may have come up while the confirmation was open;
    // restoreFile() was given the state from before it.
    if (state->tunnelConnected()) {
        showToast(t("Cannot restore backup settings during active connection",
                    "Невозможно восстановить настройки из резервной копии во время активного соединения"),
                  kBackupToastMs);
        return;
    }
    // A fresh restorer, since the one in restoreBackupFrom() was local and ended before the user
    // answered.
    BackupRestore restorer(
        &serverStore(), profileSettings, [this](bool on) { setAutostart(on); },
        RestoredSettingRules::forRestore());
    QString error;
    if (!restorer.applySingleProfile(profile, &error)) {
        // Names the default server's file, the one being replaced. The return below skips
        // finishRestore(), so the success toast cannot follow a failure.
        showToast(t("Cannot write %1", "Нельзя записать %1").arg(servers.defaultPath()) + QLatin1Char('\n') +
                      error,
                  kBackupToastMs, true);
        return;
    }
    finishRestore();
}

// The common end of a full restore and of a single imported server. It only reports and moves to
// the home page, so call it after the restorer has succeeded.
void MainWindow::finishRestore()
{
    showToast(t("Settings restored from backup file", "Настройки восстановлены из файла резервной копии"),
              kBackupToastMs, false, true);
    showPage(P::Home, true);
}

// What a restore left out: servers over the limit, settings refused by their pages' rules.
void MainWindow::showRestoreNotices(const QStringList& notices)
{
    // An empty list shows nothing. Two notices give two log lines and two toasts, so each text
    // also stays in the log after its toast has gone.
    for (const QString& text : notices) {
        appendLog(QStringLiteral("backup restore: %1").arg(text));
        showToast(text, 6000, true);
    }
}
