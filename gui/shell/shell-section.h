// The client shell's section of the window: the link to the service (its
// start, the restarts, autostart, notifications, the tray and quitting), the
// log pages with their export, copy and clearing, the diagnostics and the
// update check. It owns the tray, the pages' pointers and the models behind
// them; the frame (pipe client, page stack, quit flag) comes through the
// context and the ports.
#pragma once

#include "gui/shell/ipc-log-sender.h"
#include "gui/widgets/page-entry.h"
#include "gui/widgets/section-context.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

#include <functional>

class ApplicationLog;
class QIcon;
class LogCleaner;
class LoggingPage;
class LogViewerModel;
class LogViewerPage;
class QAction;
class QMenu;
class QNetworkAccessManager;
class QPlainTextEdit;
class SingleInstanceGuard;
class UpdateChecker;
class UpdateProgressSheet;
struct UpdateOffer;

class ShellSection : public QObject
{
    Q_OBJECT
public:
    // What the shell needs of the frame and of the other sections.
    struct Ports
    {
        // The window's log (view and file); page 2 shows its lines.
        ApplicationLog* applicationLog = nullptr;
        // Sets the window's quit flag: from then on, closing ends the window.
        std::function<void()> markQuitting;
        // Keeps the page shown and its history for a successor.
        std::function<void()> keepView;
        // A successor's arguments, by the interface's elevation.
        std::function<QStringList(bool elevated)> successorArguments;
        // The application page's Logging row shows the recording state.
        std::function<void(const QString& text)> showLoggingState;
        // Asks for a file to save to (caption, proposed path, filter); empty when cancelled.
        std::function<QString(const QString&, const QString&, const QString&)> askSaveFileName;
    };

    ShellSection(const SectionContext& context, Ports ports, QObject* parent);

    // Pages 2, 24 and 25.
    QList<PageEntry> pages();

    // ---- service link, tray and quit: shell-section-service.cpp
    void connectToService();
    bool isRunningAsAdmin() const;
    // 800 ms after construction when not elevated: get the service running.
    void startServiceElevated();
    // Store the setting and restart the interface (the theme only when it changes).
    void pickLanguage(const QString& code);
    void pickTheme(const QString& theme);
    // Ends this instance for a successor started with `arguments`, quitting
    // `quitDelayMs` later (language, theme, simple mode, the reset of all settings).
    void restartInterface(const QStringList& arguments, int quitDelayMs);
    // The XDG autostart entry for this program, written or removed.
    void setAutostart(bool on);
    // A desktop notification, else a tray balloon; true when the notification went out.
    bool showStateNotification(const QString& title, const QString& body);
    // The tray icon with its Show and Quit actions (connection control adds its
    // own between them) and the window's way back from the tray.
    void createTrayIcon();
    // Other actions (connection control's) go between Show and Quit, a
    // separator on each side; the tray's tooltip and icon as the tunnel goes.
    void addTrayActions(const QList<QAction*>& actions);
    void showTrayState(const QString& tooltip, const QIcon& icon);
    // A state change told only while the tray icon exists.
    void trayNotification(const QString& title, const QString& body);
    // Qt keeps an icon "visible" even where no tray host shows it.
    bool trayShowsIcon() const;
    void onTrayShow();
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void onTrayQuit();
    // Tells the service (deactivate when a tunnel is up, then quit) and ends
    // the event loop 1200 ms later with a tunnel up, else 300 ms later.
    void realQuit();
    // Closing without a tray: ends the portable service this window started.
    void endOwnService();
    // The single-instance channel main holds; null when running unguarded.
    // A restart lets go of it just before starting its successor.
    SingleInstanceGuard* instanceGuard = nullptr;
    QPointer<QSystemTrayIcon> trayIcon;
    QPointer<QMenu> trayMenu;
    QPointer<QAction> trayShowAction;
    QPointer<QAction> trayQuitAction;

    // ---- diagnostics: shell-section.cpp
    void onAuditTourStart();
    void auditClips(int page);

    // ---- log pages, export, clearing and the update check: shell-section-logs.cpp
    // The pages (gui/shell/pages) own their widgets; the models below own the work.
    QWidget* buildLogPage();
    QWidget* buildLoggingPage();
    QWidget* buildLogViewerPage();
    void refreshLoggingPage();
    void refreshLogViewerPage();
    // Leaving the viewer stops following the log.
    void hideLogViewerPage();
    void pollLogTail();
    void layoutLogView();
    // The recording switch: stored, and "log recording enabled" when on.
    void setLoggingEnabled(bool on);
    void exportLog();
    void saveAllLogs();
    void openLogMenuSheet();
    void copyLogs();
    void askClearLogs();
    void clearLogs();
    void onLogsCleared(bool ok, const QString& message);
    void checkForUpdates(bool silent);
    void onCheckUpdatesClicked();
    void onStartupUpdateCheck();
    void showUpdateAvailable(const UpdateOffer& offer);
    void downloadUpdate(const QString& url, const QString& sha256);
    // One of each, made on first use, owned by the section.
    LogViewerModel* logViewer();
    LogCleaner* logCleaner();
    UpdateChecker* updateChecker();
    QNetworkAccessManager* windowNetworkManager();
    QString logStream;
    QPointer<QPlainTextEdit> logView;
    QPointer<LoggingPage> loggingPage;
    QPointer<LogViewerPage> logViewerPage;
    QPointer<UpdateProgressSheet> updateProgress;

private:
    void showToast(const QString& text, int durationMs, bool error = false, bool accent = false);
    QString chooseTarget(const QString& proposed, const QString& filter);

    SectionContext context;
    Ports ports;
    IpcLogSender serviceLogSender;
    QPointer<QNetworkAccessManager> networkManager;
    QPointer<LogViewerModel> logViewerModel;
    QPointer<LogCleaner> logClearing;
    QPointer<UpdateChecker> updateCheck;
};
