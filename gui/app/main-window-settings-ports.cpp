// What the settings section is given of the frame and the other sections,
// and the preference pages' ports.
#include "gui/app/mainwindow.h"
#include "gui/connection/connection-controller.h"
#include "gui/connection/connection-section.h"
#include "gui/profiles/profiles-section.h"
#include "gui/settings/pages/file-dialogs.h"
#include "gui/settings/settings-section.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/shell-section.h"
#include "gui/widgets/toasts.h"

SettingsPorts MainWindow::settingsPorts()
{
    SettingsPorts ports;
    ports.preferences = makePreferencePorts();
    ports.appSplitState = [this] { return &connectionSection->connection->appSplit; };
    ports.currentProfile = [this] { return profilesSection->configFromFile(catalog->currentPath()); };
    ports.servers = &servers;
    ports.checkForUpdates = [this](bool silent) { shellSection->checkForUpdates(silent); };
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
        ::showToast(toolkit, text, ms, error, accent);
    };
    ports.bootLog = [](const QString& line) { bootLog(line); };
    ports.openFile = [this](const FileDialogSpec& spec) { return FileDialogs::openFile(this, spec); };
    ports.openExecutables = [this](const FileDialogSpec& spec) {
        return FileDialogs::openExecutables(this, spec);
    };
    ports.saveFile = [this](const FileDialogSpec& spec) { return FileDialogs::saveFile(this, spec); };
    ports.documentsDir = [] { return FileDialogs::documentsDir(); };
    ports.elevated = [this] { return shellSection->isRunningAsAdmin(); };
    ports.restart = [this](const QStringList& arguments, int delay) {
        shellSection->restartInterface(arguments, delay);
    };
    ports.setAutostart = [this](bool on) { shellSection->setAutostart(on); };
    return ports;
}
