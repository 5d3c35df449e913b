// The client shell's link to the service and the window's lifetime around it:
// the pipe client's wiring, the start-up step that gets the service running,
// the tray icon's lifecycle slots, close and quit, the restart of a language
// or theme change, autostart and state notifications. Built into orvo-gui.
#include "gui/app/mainwindow.h"

#include "gui/base/process-state.h"
#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/settings/successor-restart.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/single-instance.h"
#include "gui/shell/system-service-control.h"
#include "gui/shell/toast-notification.h"
#include "gui/widgets/icon-catalogue.h"
#include "platform/autostart-entry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QSettings>
#include <QTimer>

namespace {

// From the quit request to the end of the event loop, so that the frames reach the service.
constexpr int kQuitDelayConnectedMs = 1200;
constexpr int kQuitDelayMs = 300;

// On disk before the successor starts, which reads it at once.
void storeSetting(const QString& key, const QString& value)
{
    QSettings settings;
    settings.setValue(key, value);
    settings.sync();
}

} // namespace

void MainWindow::connectIpcSignals()
{
    ipc.setAttemptSource(state);
    ipc.setServiceControl(&serviceControl());
    if (qEnvironmentVariableIsSet(IpcClient::kOwnServiceEnv)) {
        ipc.setOwnsService(true);
        qunsetenv(IpcClient::kOwnServiceEnv);
    }
    ipc.bootLogSink = [](const QString& line) { bootLog(line); };
    connect(&ipc, &IpcClient::statusUpdated, this, &MainWindow::onStatusUpdated);
    connect(&ipc, &IpcClient::tunnelUp, this, &MainWindow::onTunnelUp);
    connect(&ipc, &IpcClient::tunnelDown, this, &MainWindow::onTunnelDown);
    connect(&ipc, &IpcClient::tunnelFailed, this, &MainWindow::onTunnelFailed);
    connect(&ipc, &IpcClient::logLine, this, &MainWindow::appendLog);
}

void MainWindow::connectToService()
{
    ipc.connectToService();
}

bool MainWindow::isRunningAsAdmin() const
{
    return serviceControl().isRunningAsAdmin();
}

void MainWindow::startServiceElevated()
{
    ServiceControl& control = serviceControl();
    bootLog(QStringLiteral("elev: question branch, running=%1").arg(control.serviceRunning() ? "yes" : "no"));
    if (control.serviceRunning()) return;
    if (control.startService()) {
        bootLog(QStringLiteral("elev: silent StartService accepted"));
        return;
    }
    // A successor of a restart: the user was asked (or declined) already.
    if (!OrvoUi::adminPromptAllowed()) {
        bootLog(QStringLiteral("elev: silent start unavailable — no prompt (--no-admin-prompt)"));
        return;
    }
    bootLog(QStringLiteral("elev: silent start unavailable — UAC install-start"));
    ipc.runasInstallStart();
}

void MainWindow::createTrayIcon()
{
    QIcon icon = windowIcon();
    if (icon.isNull()) icon = QIcon(makeIcon(IconShield, QColor(0x8B, 0x7C, 0xF6), 64));
    trayIcon = new QSystemTrayIcon(icon, this);
    trayIcon->setToolTip(QStringLiteral("ORVO"));
    trayMenu = new QMenu(this);
    trayShowAction = trayMenu->addAction(t("Show", "Показать"));
    trayQuitAction = trayMenu->addAction(t("Quit", "Выход"));
    connect(trayShowAction, &QAction::triggered, this, &MainWindow::onTrayShow);
    connect(trayQuitAction, &QAction::triggered, this, &MainWindow::onTrayQuit);
    trayIcon->setContextMenu(trayMenu);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::onTrayActivated);
    // Under X11 Qt puts the icon into a tray host that appears later; other
    // platforms without a tray have nowhere to show it.
    if (QSystemTrayIcon::isSystemTrayAvailable() || QGuiApplication::platformName() == QLatin1String("xcb"))
        trayIcon->show();
}

// Qt keeps an icon "visible" even where no tray host shows it; closing must
// not hide the window into nothing there.
bool MainWindow::trayShowsIcon() const
{
    return trayIcon && trayIcon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (quitting || !trayShowsIcon()) {
        if (!quitting && ipc.ownsService()) endOwnService();
        event->accept();
        return;
    }
    hide();
    event->ignore();
}

// The window ends without a tray: a portable service it started goes with it,
// unless a tunnel is up, which then stays, and the user is told so.
void MainWindow::endOwnService()
{
    quitting = true;
    QApplication::setQuitOnLastWindowClosed(false);
    if (state->tunnelConnected()) {
        bootLog(QStringLiteral("close: the service started here keeps the tunnel up"));
        showStateNotification(
            t("ORVO is still connected", "ORVO всё ещё подключён"),
            t("The tunnel stays up after the window closes; quit ORVO to disconnect.",
              "Туннель остаётся поднятым после закрытия окна; выйдите из ORVO, чтобы отключиться."));
    } else {
        bootLog(QStringLiteral("ipc send: quit (the service started here ends with the window)"));
        ipc.quit();
    }
    QTimer::singleShot(kQuitDelayMs, Qt::PreciseTimer, qApp, &QCoreApplication::quit);
}

void MainWindow::onTrayShow()
{
    show();
    raise();
    activateWindow();
}

void MainWindow::onTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger) onTrayShow();
}

void MainWindow::onTrayQuit()
{
    quitting = true;
    // The timed quit of realQuit ends the loop, not the window's close.
    QApplication::setQuitOnLastWindowClosed(false);
    close();
    realQuit();
}

void MainWindow::realQuit()
{
    QApplication::setQuitOnLastWindowClosed(false);
    if (trayIcon) trayIcon->hide();
    int delay = kQuitDelayMs;
    if (state->tunnelConnected()) {
        bootLog(QStringLiteral("ipc send: deactivate+quit (quit flow)"));
        ipc.deactivate();
        delay = kQuitDelayConnectedMs;
    }
    ipc.quit();
    QTimer::singleShot(delay, Qt::PreciseTimer, qApp, &QCoreApplication::quit);
}

void MainWindow::pickLanguage(const QString& code)
{
    storeSetting(QStringLiteral("lang"), code);
    restartInterface(SuccessorRestart::arguments(isRunningAsAdmin()), 0);
}

void MainWindow::pickTheme(const QString& theme)
{
    if (theme == themeSetting()) return;
    storeSetting(QStringLiteral("theme"), theme);
    restartInterface(SuccessorRestart::arguments(isRunningAsAdmin()), 0);
}

// The successor waits for the single-instance channel this instance gives up.
void MainWindow::restartInterface(const QStringList& arguments, int quitDelayMs)
{
    if (instanceGuard) instanceGuard->release();
    bootLog(QStringLiteral("restart: starting the successor"));
    // The successor inherits the portable service this window started.
    if (ipc.ownsService()) qputenv(IpcClient::kOwnServiceEnv, "1");
    serviceControl().startDetached(QCoreApplication::applicationFilePath(), arguments, QString());
    if (trayIcon) trayIcon->hide();
    quitting = true;
    QTimer::singleShot(quitDelayMs, qApp, &QCoreApplication::quit);
}

void MainWindow::setAutostart(bool on)
{
    if (on)
        OrvoPlatform::AutostartEntry::enable(QCoreApplication::applicationFilePath());
    else
        OrvoPlatform::AutostartEntry::disable();
}

// The balloon stands in for a toast, so it lasts as long as one would.
constexpr int kBalloonMs = 3000;

bool MainWindow::showStateNotification(const QString& title, const QString& body)
{
    if (showWindowsToast(title, body)) return true;
    if (trayIcon) trayIcon->showMessage(title, body, QSystemTrayIcon::Information, kBalloonMs);
    return false;
}
