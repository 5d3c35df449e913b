// The interface's one window, the composition root: the frame (caption, close and change events,
// the frameless hint, the application log), the page stack with its navigation, the window-wide
// event filter and the sections. Each section owns its pages, state and timers and gets what it
// needs of the others as Ports, filled in gui/app/main-window-<sub>-ports.cpp; no section sees
// this class. Where each name lives: gui/app/README.md.
#pragma once

#include "gui/base/interface-state.h"
#include "gui/base/ipc-client.h"
#include "gui/profiles/server-store.h"
#include "gui/shell/page-navigation.h"
#include "gui/shell/pages/window-frame-drag.h"
#include "gui/shell/pages/window-rows.h"
#include "gui/widgets/page-entry.h"
#include "gui/widgets/section-context.h"
#include "gui/widgets/toolkit-host.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class ApplicationLog;
class BottomSheets;
class ConnectionSection;
class FirstFrameQueue;
class LuxCaption;
class MobileBridge;
class MonitoringSection;
class PageFade;
class ProfilesSection;
class ProvisioningSection;
class QFrame;
class QLabel;
class QLocalServer;
class QMouseEvent;
class QPropertyAnimation;
class QScrollArea;
class QSettings;
class QStackedWidget;
class QToolButton;
class QWheelEvent;
class ScrollGestures;
class SettingsSection;
class SheetDrag;
class ShellSection;
struct ConnectionPorts;
struct MonitoringPorts;
struct PreferencePorts;
struct ProfilesPorts;
struct ProvisioningPorts;
struct SettingsPorts;

class MainWindow : public QWidget
{
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // What every section is given of the frame: navigation, log, toolkit.
    SectionContext sectionContext();

    // Navigation (gui/app/main-window-navigation.cpp). Every page change goes
    // through showPage; push remembers the page left for goBack.
    void showPage(int index, bool push);
    void showPage(OrvoUi::PageId page, bool push) { showPage(OrvoUi::pageIndex(page), push); }
    void goBack();
    // A page is built when first shown; this builds it now and returns it
    // (the placeholder when its section has none).
    QWidget* ensurePage(int index);
    QWidget* ensurePage(OrvoUi::PageId page) { return ensurePage(OrvoUi::pageIndex(page)); }
    bool pageBuilt(int index) const;
    // Ends the running cross-fade and indicator slide at once (screenshots, tests).
    void settleNavigation();
    // Every page of every section, by index.
    QList<PageEntry> pageTable();

    // The event filter's smooth scrolling of an area, and the end of any row hover.
    void enableSmoothScroll(QScrollArea* area);
    void clearRowHover();

    // The application log (view and file).
    void appendLog(const QString& text);

    // The frameless frame, re-applied when something may have reset it.
    void onStartupFrame();
    void onReapplyFrame();
    // A second start asked this one to come forward.
    void onSecondInstance(QLocalServer* server);
    void onStartMinimized();
    // What start-up left for after the first frame (the pages it does not
    // show), run now: for a window that is not going to be painted.
    void finishStartup();
    // Work the first frame does not show: after it, or at once once it is out.
    FirstFrameQueue* const firstFrame;

    InterfaceState* const state;
    IpcClient ipc;
    QPointer<QStackedWidget> pages;
    PageHistory pageHistory;
    QPointer<PageFade> pageFade;
    QPointer<QPropertyAnimation> pageFadeAnimation;
    QPointer<LuxCaption> caption;
    // The bar the connection section builds, and its buttons.
    QPointer<QWidget> bottomNav;
    std::array<QPointer<QToolButton>, kNavButtonCount> navButtons;
    QPointer<QWidget> navIndicator;
    bool quitting = false;
    // Asks for a file to save to (caption, proposed path, filter), empty when
    // cancelled; the platform's Save dialog while unset (logs and backups).
    std::function<QString(const QString&, const QString&, const QString&)> askSaveFileName;

    // What the event filter works on; the builders register through `toolkit`.
    WindowRows rows;

    // What the toolkit's builders (gui/widgets) reach of this window, and its sheets.
    ToolkitHost makeToolkitHost();
    ToolkitHost toolkit = makeToolkitHost();
    BottomSheets* const sheets;

    // The servers under the settings: the one catalogue and store every section is handed.
    QSettings* const profileSettings;
    ServerCatalog* const catalog;
    ServerStore servers{catalog};

    // The sections, made in this order by buildSections.
    ShellSection* shellSection = nullptr;
    ProfilesSection* profilesSection = nullptr;
    ConnectionSection* connectionSection = nullptr;
    MonitoringSection* monitoringSection = nullptr;
    ProvisioningSection* provisioningSection = nullptr;
    SettingsSection* settingsSection = nullptr;

    // The invokable API for another front end, on an object of its own so its
    // meta-object indices stay fixed (gui/bridge/main-window-bridge*.cpp).
    MobileBridge* mobileBridge() const;
signals:
    // The service health page was refreshed: its stored texts are new.
    void mobileHealthChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override; // into the tray, or out

private:
    // The constructor's steps, in its order.
    void buildSections();
    void readStartupFlags();
    void setUpWindow();
    void buildPages();
    void buildCaption();
    void wearScrollAreas(QWidget* root);
    void buildNavigation();
    void connectIpcSignals();
    void startTimers();
    void chooseCurrentServer();
    void openStartPage();
    void startIpc();
    void armStartupShots();

    // The sections' ports: gui/app/main-window-<sub>-ports.cpp.
    ShellSection* makeShellSection();
    ProfilesPorts profilesPorts();
    ConnectionPorts connectionPorts();
    MonitoringPorts monitoringPorts();
    ProvisioningPorts provisioningPorts();
    SettingsPorts settingsPorts();
    PreferencePorts makePreferencePorts();

    // Navigation.
    const PageEntry* pageEntry(int index) const;
    int navigationTarget(int index) const;
    void runPageHook(int index, bool shown);
    void ensurePageFade();
    void switchPage(int target, int current);
    void highlightNavButtons(int target);
    void slideNavIndicator(int button);

    // The event filter's steps.
    void layoutOnResize(QObject* watched);
    enum class MouseStep
    {
        Passed,
        Consumed,
        InsideDrawer
    };
    MouseStep filterMouse(QObject* watched, QMouseEvent* event);
    bool filterWheel(QObject* watched, QWheelEvent* event);
    void hoverNamedRow(QWidget* widget, QEvent* event);
    bool filterRow(QWidget* widget, QEvent* event);
    void showFocusLook(QWidget* widget, QEvent* event);
    void highlightRow(QLabel* chevron, QFrame* row, bool hovered, bool pressed);

    QList<PageEntry> registeredPages; // by index, filled by buildPages
    QList<bool> builtPages;           // by index: its build has run
    ApplicationLog* applicationLog = nullptr;
    ScrollGestures* scrollGestures = nullptr;
    SheetDrag* sheetDrag = nullptr;
    WindowFrameDrag frameDrag;
    MobileBridge* const bridge;
};
