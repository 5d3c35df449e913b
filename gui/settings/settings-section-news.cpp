// The preference side of the section: news, the reset of all settings, the
// about page's neighbours and the logging row's status.
#include "gui/settings/settings-section.h"

#include "gui/base/ipc-client.h"
#include "gui/profiles/server-store.h"
#include "gui/settings/about-texts.h"
#include "gui/settings/application-prefs.h"
#include "gui/settings/pages/news-item-page.h"
#include "gui/settings/pages/news-page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QSettings>

void SettingsSection::refreshNewsPage()
{
    if (newsPage) newsPage->refresh();
}

void SettingsSection::fillNewsItemPage()
{
    const QList<NewsItem>& items = newsFeed->items();
    const int width = context.window ? context.window->width() : 0;
    if (newsItemPage && selectedNewsIndex >= 0 && selectedNewsIndex < items.size())
        newsItemPage->showItem(items.at(selectedNewsIndex), width);
}

void SettingsSection::loadNews()
{
    newsFeed->load();
}

bool SettingsSection::hasUnreadNews() const
{
    return newsFeed->unreadCount() > 0;
}

void SettingsSection::updateNewsBadge()
{
    if (newsBadgeLabel) newsBadgeLabel->setText(newsFeed->badgeText());
}

void SettingsSection::showNewsUnreadDot()
{
    if (newsUnreadDot) newsUnreadDot->setVisible(hasUnreadNews());
}

void SettingsSection::showNewsBadge()
{
    loadNews();
    showNewsUnreadDot();
}

void SettingsSection::showLoggingStatus(const QString& text)
{
    if (loggingStatusLabel) loggingStatusLabel->setText(text);
}

void SettingsSection::resetAllSettings()
{
    QSettings settings;
    ApplicationPrefs::ResetPorts reset;
    reset.bootLog = preferencePorts.bootLog;
    reset.deactivate = [this] {
        if (context.ipc) context.ipc->deactivate();
    };
    reset.toast = [this](const QString& text, int ms) { preferencePorts.showToast(text, ms); };
    reset.restart = preferencePorts.restart;
    ApplicationPrefs::resetAll(ports.servers, &settings, reset);
}

void SettingsSection::onAboutCheckForUpdates()
{
    if (ports.checkForUpdates) ports.checkForUpdates(false);
}

void SettingsSection::onBuildTagClicked()
{
    QGuiApplication::clipboard()->setText(QString::fromLatin1(AboutTexts::kBuildTag));
    if (context.appendLog) context.appendLog(AboutTexts::buildTagCopied());
}

void SettingsSection::onConfigWebsiteClicked()
{
    preferencePorts.showToast(AboutTexts::websiteSoonOpens(), AboutTexts::kConfigWebsiteToastMs);
}
