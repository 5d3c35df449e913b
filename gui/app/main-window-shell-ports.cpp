// What the shell's section is given of the window and the other sections,
// and the window's forwarders to it for glue that is not in a section yet.
#include "gui/app/mainwindow.h"

#include "gui/base/process-state.h"
#include "gui/settings/restart-view.h"
#include "gui/settings/successor-restart.h"
#include "gui/shell/shell-section.h"

#include <QFileDialog>
#include <QStackedWidget>

ShellSection* MainWindow::makeShellSection()
{
    ShellSection::Ports ports;
    ports.applicationLog = applicationLog;
    ports.markQuitting = [this] { quitting = true; };
    ports.keepView = [this] {
        RestartView::keep({pages ? pages->currentIndex() : 0, pageHistory.entries()}, OrvoUi::simpleModeOn());
    };
    ports.successorArguments = [](bool elevated) { return SuccessorRestart::arguments(elevated); };
    ports.showLoggingState = [this](const QString& text) { showLoggingStatus(text); };
    ports.askSaveFileName = [this](const QString& caption, const QString& proposed, const QString& filter) {
        if (askSaveFileName) return askSaveFileName(caption, proposed, filter);
        return QFileDialog::getSaveFileName(this, caption, proposed, filter);
    };
    return new ShellSection(sectionContext(), std::move(ports), this);
}

// ---- forwarders to ShellSection, for glue not yet in sections -----------------

bool MainWindow::isRunningAsAdmin() const
{
    return shellSection->isRunningAsAdmin();
}

void MainWindow::pickLanguage(const QString& code)
{
    shellSection->pickLanguage(code);
}

void MainWindow::restartInterface(const QStringList& arguments, int quitDelayMs)
{
    shellSection->restartInterface(arguments, quitDelayMs);
}

void MainWindow::setAutostart(bool on)
{
    shellSection->setAutostart(on);
}

bool MainWindow::showStateNotification(const QString& title, const QString& body)
{
    return shellSection->showStateNotification(title, body);
}

void MainWindow::createTrayIcon()
{
    shellSection->createTrayIcon();
}

QPointer<QSystemTrayIcon>& MainWindow::trayIcon()
{
    return shellSection->trayIcon;
}

QPointer<QMenu>& MainWindow::trayMenu()
{
    return shellSection->trayMenu;
}

QPointer<QAction>& MainWindow::trayQuitAction()
{
    return shellSection->trayQuitAction;
}

void MainWindow::realQuit()
{
    shellSection->realQuit();
}

void MainWindow::setLoggingEnabled(bool on)
{
    shellSection->setLoggingEnabled(on);
}

void MainWindow::saveAllLogs()
{
    shellSection->saveAllLogs();
}

void MainWindow::clearLogs()
{
    shellSection->clearLogs();
}

void MainWindow::checkForUpdates(bool silent)
{
    shellSection->checkForUpdates(silent);
}

QNetworkAccessManager* MainWindow::windowNetworkManager()
{
    return shellSection->windowNetworkManager();
}
