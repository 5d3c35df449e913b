// Server profiles' subscriptions and backups: pages 30 and 10, the fetches'
// toasts and progress, the 6-hour refresh, and the backup's save and restore
// with their questions. The work is SubscriptionManager's and BackupRestore's;
// this file only asks, shows and refreshes.
#include "gui/profiles/profiles-section.h"

#include "gui/base/interface-state.h"
#include "gui/base/text-translation.h"
#include "gui/profiles/backup-document.h"
#include "gui/profiles/backup-restore.h"
#include "gui/profiles/pages/add-connection-page.h"
#include "gui/profiles/pages/backup-page.h"
#include "gui/profiles/pages/fetch-progress-strip.h"
#include "gui/profiles/pages/subscriptions-page.h"
#include "gui/profiles/subscription-manager.h"

#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

using P = OrvoUi::PageId;

namespace {

constexpr int kBackupToastMs = 4000;

QString backupFilter()
{
    return t("Backup files (*.backup)", "Файлы резервных копий (*.backup)");
}

} // namespace

// ---- subscriptions ---------------------------------------------------------------------

SubscriptionManager* ProfilesSection::subscriptionManager()
{
    if (subscriptions) return subscriptions;
    subscriptions = new SubscriptionManager(ports.servers, ports.settings, this);
    subscriptions->setNetworkAccessManager(ports.networkManager());
    connect(subscriptions, &SubscriptionManager::toastRequested, this,
            [this](const QString& text, int ms, bool error) { showToast(text, ms, error); });
    connect(subscriptions, &SubscriptionManager::logLine, this,
            [this](const QString& line) { context.appendLog(line); });
    connect(subscriptions, &SubscriptionManager::subscriptionsChanged, this,
            &ProfilesSection::refreshSubscriptionsList);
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

void ProfilesSection::importSubscription(const QString& url, const QString& name)
{
    subscriptionManager()->importSubscription(url, name);
}

QJsonArray ProfilesSection::loadSubscriptions()
{
    return subscriptionManager()->loadSubscriptions();
}

void ProfilesSection::checkSubscriptionExpiry()
{
    subscriptionManager()->checkSubscriptionExpiry();
}

void ProfilesSection::updateSubscriptions()
{
    subscriptionManager()->updateSubscriptions();
}

void ProfilesSection::deleteSubscription(const QString& id)
{
    QString error;
    if (!subscriptionManager()->deleteSubscription(id, &error))
        showToast(t("Cannot delete the subscription", "Не удалось удалить подписку") + QLatin1Char('\n') +
                      error,
                  5000, true);
}

void ProfilesSection::onStartupSubscriptionCheck()
{
    subscriptionManager()->onStartupSubscriptionCheck();
}

void ProfilesSection::onSubscriptionTimer()
{
    subscriptionManager()->onSubscriptionTimer();
}

void ProfilesSection::startSubscriptionTimers()
{
    QTimer::singleShot(4000, this, &ProfilesSection::onStartupSubscriptionCheck);
    auto* refresh = new QTimer(this);
    refresh->setInterval(6 * 60 * 60 * 1000);
    connect(refresh, &QTimer::timeout, this, &ProfilesSection::onSubscriptionTimer);
    refresh->start();
}

void ProfilesSection::showSubscriptionFetches()
{
    if (subscriptionsPage) subscriptionsPage->showFetches(subscriptionFetches);
    if (addPage && addPage->fetchProgress()) addPage->fetchProgress()->showFetches(subscriptionFetches);
}

QWidget* ProfilesSection::buildSubscriptionsPage()
{
    const bool autoUpdate = ports.settings->value(QStringLiteral("subscriptionAutoUpdate"), false).toBool();
    auto* page = new SubscriptionsPage(*context.toolkit, autoUpdate);
    subscriptionsPage = page;
    connect(page, &SubscriptionsPage::addRequested, this, &ProfilesSection::importSubscription);
    connect(page, &SubscriptionsPage::updateRequested, this, &ProfilesSection::onUpdateSubscriptionClicked);
    connect(page, &SubscriptionsPage::deleteRequested, this, &ProfilesSection::onDeleteSubscriptionClicked);
    // Only stored: the start-up check and the timer read it when they run.
    connect(page, &SubscriptionsPage::autoUpdateChanged, this,
            [this](bool on) { ports.settings->setValue(QStringLiteral("subscriptionAutoUpdate"), on); });
    refreshSubscriptionsList();
    return page;
}

void ProfilesSection::refreshSubscriptionsList()
{
    if (!subscriptionsPage) return;
    subscriptionsPage->setRows(subscriptionListRows(loadSubscriptions()));
    subscriptionsPage->showFetches(subscriptionFetches);
}

void ProfilesSection::onAddSubscriptionClicked()
{
    if (subscriptionsPage) subscriptionsPage->onAddClicked();
}

void ProfilesSection::onUpdateSubscriptionClicked(const QString& url, const QString& name)
{
    importSubscription(url, name);
}

void ProfilesSection::onDeleteSubscriptionClicked(const QString& id, const QString& name)
{
    openQuestionSheet(
        t("Delete subscription?", "Удалить подписку?"),
        name + QStringLiteral(" — ") + t("its servers will be removed.", "её серверы будут удалены."),
        t("Continue", "Продолжить"), t("Cancel", "Отменить"), [this, id] { deleteSubscription(id); }, true);
}

// ---- backup and restore ------------------------------------------------------------------

QWidget* ProfilesSection::buildBackupPage()
{
    auto* page = new BackupPage(*context.toolkit);
    backupPage = page;
    connect(page, &BackupPage::makeBackupRequested, this, &ProfilesSection::onMakeBackupClicked);
    connect(page, &BackupPage::restoreRequested, this, &ProfilesSection::onRestoreBackupClicked);
    return page;
}

QJsonObject ProfilesSection::buildBackupJson()
{
    return ::buildBackupJson(*ports.servers, *ports.settings);
}

bool ProfilesSection::restoreBackup(const QJsonObject& document, QString* error)
{
    BackupRestore restorer(&serverStore(), ports.settings, ports.setAutostart, ports.restoredSettingRules());
    if (!restorer.restoreBackup(document, error)) return false;
    showRestoreNotices(restorer.notices());
    return true;
}

// The file holds every key and password in the clear: the user hears it first.
void ProfilesSection::onMakeBackupClicked()
{
    openQuestionSheet(t("The backup is not encrypted", "Резервная копия не зашифрована"), backupWarningText(),
                      t("Continue", "Продолжить"), t("Cancel", "Отменить"), [this] { saveBackup(); });
}

void ProfilesSection::saveBackup()
{
    const QString caption = t("Save backup file", "Сохранить резервную копию");
    const QString proposed =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/ORVO.backup");
    const QString path = ports.askSaveFileName(caption, proposed, backupFilter());
    if (path.isEmpty()) return;
    QString error;
    if (!writeBackupFile(path, buildBackupJson(), &error)) {
        showToast(t("Cannot write %1", "Не удалось записать %1").arg(path) + QLatin1Char('\n') + error,
                  kBackupToastMs, true);
        return;
    }
    showToast(t("Backup file saved", "Резервная копия сохранена"), kBackupToastMs);
}

void ProfilesSection::onRestoreBackupClicked()
{
    const QString caption = t("Open backup file", "Открыть резервную копию");
    const QString path =
        pickOpenFile ? pickOpenFile(caption, backupFilter())
                     : QFileDialog::getOpenFileName(context.window, caption, QString(), backupFilter());
    if (path.isEmpty()) return;
    openQuestionSheet(t("Import settings from a backup file?", "Импортировать настройки из резервной копии?"),
                      t("All current settings will be reset", "Все текущие настройки будут сброшены"),
                      t("Continue", "Продолжить"), t("Cancel", "Отменить"),
                      [this, path] { restoreBackupFrom(path); });
}

void ProfilesSection::restoreBackupFrom(const QString& path)
{
    BackupRestore restorer(&serverStore(), ports.settings, ports.setAutostart, ports.restoredSettingRules());
    const BackupRestore::Result result = restorer.restoreFile(path, context.state->tunnelConnected());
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
        return confirmSingleProfile(result.profile);
    case BackupRestore::Outcome::Refused:
        context.appendLog(QStringLiteral("backup restore refused: %1").arg(result.error));
        return showToast(result.message, 5000, true);
    case BackupRestore::Outcome::ImportFailed:
        context.appendLog(importFailureLogLine(path, result.error));
        return showImportError(result.error, false);
    case BackupRestore::Outcome::WriteFailed:
        context.appendLog(QStringLiteral("backup restore failed: %1").arg(result.error));
        return showToast(t("Cannot write %1", "Нельзя записать %1").arg(result.path), kBackupToastMs, true);
    }
}

// A file that is not a backup replaces the default server file only when the
// user says so.
void ProfilesSection::confirmSingleProfile(const QJsonObject& profile)
{
    openQuestionSheet(
        t("This file is not a backup", "Этот файл — не резервная копия"),
        t("It holds one server. It will replace the default server and become the current one.",
          "В нём один сервер. Он заменит сервер по умолчанию и станет текущим."),
        t("Import", "Импортировать"), t("Cancel", "Отменить"),
        [this, profile] { applySingleProfile(profile); }, true);
}

void ProfilesSection::applySingleProfile(const QJsonObject& profile)
{
    if (context.state->tunnelConnected()) {
        showToast(t("Cannot restore backup settings during active connection",
                    "Невозможно восстановить настройки из резервной копии во время активного соединения"),
                  kBackupToastMs);
        return;
    }
    BackupRestore restorer(&serverStore(), ports.settings, ports.setAutostart, ports.restoredSettingRules());
    QString error;
    if (!restorer.applySingleProfile(profile, &error)) {
        showToast(t("Cannot write %1", "Нельзя записать %1").arg(ports.servers->defaultPath()) +
                      QLatin1Char('\n') + error,
                  kBackupToastMs, true);
        return;
    }
    finishRestore();
}

void ProfilesSection::finishRestore()
{
    showToast(t("Settings restored from backup file", "Настройки восстановлены из файла резервной копии"),
              kBackupToastMs, false, true);
    context.showPage(P::Home, true);
}

// What a restore left out: servers over the limit, settings refused by their pages' rules.
void ProfilesSection::showRestoreNotices(const QStringList& notices)
{
    for (const QString& text : notices) {
        context.appendLog(QStringLiteral("backup restore: %1").arg(text));
        showToast(text, 6000, true);
    }
}
