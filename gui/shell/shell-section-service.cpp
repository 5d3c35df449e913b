// The client shell's link to the service and the window's lifetime around it:
// the start-up step that gets the service running, the tray icon's lifecycle
// slots, quit, the restart of a language or theme change, autostart and state
// notifications.
#include "gui/shell/shell-section.h"

#include "gui/base/interface-state.h"
#include "gui/base/ipc-client.h"
#include "gui/base/process-state.h"
#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/single-instance.h"
#include "gui/shell/system-service-control.h"
#include "gui/shell/toast-notification.h"
#include "gui/widgets/icon-catalogue.h"
#include "platform/autostart-entry.h"

#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <QWidget>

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

void ShellSection::connectToService()
{
    context.ipc->connectToService();
}

bool ShellSection::isRunningAsAdmin() const
{
    return serviceControl().isRunningAsAdmin();
}

void ShellSection::startServiceElevated()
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
    context.ipc->runasInstallStart();
}

void ShellSection::createTrayIcon()
{
    QIcon icon = context.window->windowIcon();
    if (icon.isNull()) icon = QIcon(makeIcon(IconShield, QColor(0x8B, 0x7C, 0xF6), 64));
    trayIcon = new QSystemTrayIcon(icon, this);
    trayIcon->setToolTip(QStringLiteral("ORVO"));
    trayMenu = new QMenu(context.window);
    trayShowAction = trayMenu->addAction(t("Show", "Показать"));
    trayQuitAction = trayMenu->addAction(t("Quit", "Выход"));
    connect(trayShowAction, &QAction::triggered, this, &ShellSection::onTrayShow);
    connect(trayQuitAction, &QAction::triggered, this, &ShellSection::onTrayQuit);
    trayIcon->setContextMenu(trayMenu);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &ShellSection::onTrayActivated);
    // Under X11 Qt puts the icon into a tray host that appears later; other
    // platforms without a tray have nowhere to show it.
    if (QSystemTrayIcon::isSystemTrayAvailable() || QGuiApplication::platformName() == QLatin1String("xcb"))
        trayIcon->show();
}

void ShellSection::addTrayActions(const QList<QAction*>& actions)
{
    if (!trayMenu || actions.isEmpty()) return;
    trayMenu->insertActions(trayQuitAction, actions);
    trayMenu->insertSeparator(actions.first());
    trayMenu->insertSeparator(trayQuitAction);
}

void ShellSection::showTrayState(const QString& tooltip, const QIcon& icon)
{
    if (!trayIcon) return;
    trayIcon->setToolTip(tooltip);
    trayIcon->setIcon(icon);
}

void ShellSection::trayNotification(const QString& title, const QString& body)
{
    if (trayIcon) showStateNotification(title, body);
}

// Qt keeps an icon "visible" even where no tray host shows it; closing must
// not hide the window into nothing there.
bool ShellSection::trayShowsIcon() const
{
    return trayIcon && trayIcon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

// The window ends without a tray: a portable service it started goes with it,
// unless a tunnel is up, which then stays, and the user is told so.
void ShellSection::endOwnService()
{
    ports.markQuitting();
    QApplication::setQuitOnLastWindowClosed(false);
    if (context.state->tunnelConnected()) {
        bootLog(QStringLiteral("close: the service started here keeps the tunnel up"));
        showStateNotification(
            t("ORVO is still connected", "ORVO всё ещё подключён"),
            t("The tunnel stays up after the window closes; quit ORVO to disconnect.",
              "Туннель остаётся поднятым после закрытия окна; выйдите из ORVO, чтобы отключиться."));
    } else {
        bootLog(QStringLiteral("ipc send: quit (the service started here ends with the window)"));
        context.ipc->quit();
    }
    QTimer::singleShot(kQuitDelayMs, Qt::PreciseTimer, qApp, &QCoreApplication::quit);
}

void ShellSection::onTrayShow()
{
    context.window->show();
    context.window->raise();
    context.window->activateWindow();
}

void ShellSection::onTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger) onTrayShow();
}

void ShellSection::onTrayQuit()
{
    ports.markQuitting();
    // The timed quit of realQuit ends the loop, not the window's close.
    QApplication::setQuitOnLastWindowClosed(false);
    context.window->close();
    realQuit();
}

void ShellSection::realQuit()
{
    QApplication::setQuitOnLastWindowClosed(false);
    if (trayIcon) trayIcon->hide();
    int delay = kQuitDelayMs;
    if (context.state->tunnelConnected()) {
        bootLog(QStringLiteral("ipc send: deactivate+quit (quit flow)"));
        context.ipc->deactivate();
        delay = kQuitDelayConnectedMs;
    }
    context.ipc->quit();
    QTimer::singleShot(delay, Qt::PreciseTimer, qApp, &QCoreApplication::quit);
}

void ShellSection::pickLanguage(const QString& code)
{
    storeSetting(QStringLiteral("lang"), code);
    restartInterface(ports.successorArguments(isRunningAsAdmin()), 0);
}

void ShellSection::pickTheme(const QString& theme)
{
    if (theme == themeSetting()) return;
    storeSetting(QStringLiteral("theme"), theme);
    restartInterface(ports.successorArguments(isRunningAsAdmin()), 0);
}

// The successor waits for the single-instance channel this instance gives up.
void ShellSection::restartInterface(const QStringList& arguments, int quitDelayMs)
{
    if (instanceGuard) instanceGuard->release();
    bootLog(QStringLiteral("restart: starting the successor"));
    ports.keepView();
    // The successor inherits the portable service this window started.
    if (context.ipc->ownsService()) qputenv(IpcClient::kOwnServiceEnv, "1");
    serviceControl().startDetached(QCoreApplication::applicationFilePath(), arguments, QString());
    if (trayIcon) trayIcon->hide();
    ports.markQuitting();
    QTimer::singleShot(quitDelayMs, qApp, &QCoreApplication::quit);
}

void ShellSection::setAutostart(bool on)
{
    if (on)
        OrvoPlatform::AutostartEntry::enable(QCoreApplication::applicationFilePath());
    else
        OrvoPlatform::AutostartEntry::disable();
}

// The balloon stands in for a toast, so it lasts as long as one would.
constexpr int kBalloonMs = 3000;

bool ShellSection::showStateNotification(const QString& title, const QString& body)
{
    if (showWindowsToast(title, body)) return true;
    if (trayIcon) trayIcon->showMessage(title, body, QSystemTrayIcon::Information, kBalloonMs);
    return false;
}
