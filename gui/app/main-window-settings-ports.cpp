// What the settings section is given of the rest of the window, and the
// window members other glue still calls, forwarded to it.
#include "gui/app/mainwindow.h"
#include "gui/connection/connection-controller.h"
#include "gui/settings/pages/file-dialogs.h"
#include "gui/settings/settings-section.h"
#include "gui/shell/interface-logs.h"

SettingsPorts MainWindow::settingsPorts()
{
    SettingsPorts ports;
    ports.preferences = makePreferencePorts();
    ports.appSplitState = [this] { return appSplitState(); };
    ports.currentProfile = [this] { return configFromFile(catalog->currentPath()); };
    ports.servers = &servers;
    ports.checkForUpdates = [this](bool silent) { checkForUpdates(silent); };
    ports.quit = [this] {
        quitting = true;
        close();
    };
    return ports;
}

PreferencePorts MainWindow::makePreferencePorts()
{
    PreferencePorts ports;
    ports.host = toolkit;
    ports.sheets = sheets;
    ports.tunnelUp = [this] { return state->tunnelConnected(); };
    ports.toast = [this](const QString& text, int ms, bool error, bool accent) {
        showToast(text, ms, error, accent);
    };
    ports.bootLog = [](const QString& line) { bootLog(line); };
    ports.openFile = [this](const FileDialogSpec& spec) { return FileDialogs::openFile(this, spec); };
    ports.openExecutables = [this](const FileDialogSpec& spec) {
        return FileDialogs::openExecutables(this, spec);
    };
    ports.saveFile = [this](const FileDialogSpec& spec) { return FileDialogs::saveFile(this, spec); };
    ports.documentsDir = [] { return FileDialogs::documentsDir(); };
    ports.elevated = [this] { return isRunningAsAdmin(); };
    ports.restart = [this](const QStringList& arguments, int delay) { restartInterface(arguments, delay); };
    ports.setAutostart = [this](bool on) { setAutostart(on); };
    return ports;
}

// ---- forwarders -----------------------------------------------------------------------

QList<PageEntry> MainWindow::preferencesPages()
{
    return settingsSection->pages();
}

void MainWindow::refreshKillSwitchPage()
{
    settingsSection->refreshKillSwitchPage();
}

void MainWindow::toggleKillSwitch()
{
    settingsSection->toggleKillSwitch();
}

QWidget* MainWindow::makeSplitPill()
{
    return settingsSection->makeSplitPill();
}

void MainWindow::showSplitDrawer()
{
    settingsSection->showSplitDrawer();
}

void MainWindow::updateSplitStatus()
{
    settingsSection->updateSplitStatus();
}

OrvoSettings::AppSplitSettings* MainWindow::appSplitState()
{
    return &connection->appSplit;
}

void MainWindow::showLoggingStatus(const QString& text)
{
    settingsSection->showLoggingStatus(text);
}

const std::shared_ptr<NewsFeed>& MainWindow::newsFeed()
{
    return settingsSection->newsFeed;
}

void MainWindow::updateNewsBadge()
{
    settingsSection->updateNewsBadge();
}

void MainWindow::showNewsUnreadDot()
{
    settingsSection->showNewsUnreadDot();
}

void MainWindow::onBuildTagClicked()
{
    settingsSection->onBuildTagClicked();
}

void MainWindow::onConfigWebsiteClicked()
{
    settingsSection->onConfigWebsiteClicked();
}
