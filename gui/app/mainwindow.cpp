// The main window's construction and lifetime: the constructor calls each
// subsystem's part in a fixed order, one step per line; the destructor cuts
// every filter and signal to the window before its members go.
#include "gui/app/mainwindow.h"
#include "gui/widgets/scroll-areas.h"

#include "gui/base/process-state.h"
#include "gui/base/settings-keys.h"
#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/bridge/mobile-bridge.h"
#include "gui/connection/connection-section.h"
#include "gui/connection/pages/nav-bar.h"
#include "gui/monitoring/monitoring-section.h"
#include "gui/profiles/profiles-section.h"
#include "gui/profiles/server-staging.h"
#include "gui/profiles/server-store.h"
#include "gui/provisioning/provisioning-section.h"
#include "gui/settings/restart-view.h"
#include "gui/settings/settings-section.h"
#include "gui/shell/application-log.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/pages/placeholder-page.h"
#include "gui/shell/pages/scroll-gestures.h"
#include "gui/shell/pages/sheet-drag.h"
#include "gui/shell/pages/window-helpers.h"
#include "gui/shell/shell-section.h"
#include "gui/shell/system-service-control.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/first-frame-queue.h"
#include "gui/widgets/lux-caption.h"
#include "gui/widgets/lux-indicator.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

MainWindow::MainWindow()
    : QWidget(nullptr), firstFrame(new FirstFrameQueue(this)), state(new InterfaceState(this)),
      sheets(new BottomSheets(toolkit)), profileSettings(new QSettings(this)),
      catalog(new ServerCatalog(profileSettings, this)), applicationLog(new ApplicationLog(this)),
      scrollGestures(new ScrollGestures(this)), sheetDrag(new SheetDrag(this)), bridge(new MobileBridge(this))
{
    bootLog(QStringLiteral("ctor: enter"));
    buildSections();
    readStartupFlags();
    setUpWindow();
    buildPages();
    buildCaption();
    wearScrollAreas(this);
    bootLog(QStringLiteral("ctor: pages registered"));
    buildNavigation();
    connectIpcSignals();
    startTimers();
    chooseCurrentServer();
    openStartPage();
    settingsSection->showNewsBadge();
    QTimer::singleShot(0, this, [this] { connectionSection->onDrawerSettled(); });
    expireLogRecording();
    connectionSection->updateCurrentServer();
    settingsSection->readAppSplitSettings();
    settingsSection->updateSplitStatus();
    connectionSection->buildTray();
    bootLog(QStringLiteral("ctor: tray built"));
    appendLog(t("ORVO started", "ORVO запущен"));
    startIpc();
    armStartupShots();
    bootLog(QStringLiteral("ctor: done"));
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    disconnect(&ipc, nullptr, this, nullptr);
    for (QObject* object : findChildren<QObject*>()) {
        object->removeEventFilter(this);
        disconnect(object, nullptr, this, nullptr);
    }
    for (QObject* object : std::as_const(rows.watchedObjects))
        disconnect(object, &QObject::destroyed, &rows, nullptr);
}

SectionContext MainWindow::sectionContext()
{
    SectionContext context;
    context.window = this;
    context.state = state;
    context.ipc = &ipc;
    context.toolkit = &toolkit;
    context.sheets = sheets;
    context.showPage = [this](OrvoUi::PageId page, bool push) { showPage(page, push); };
    context.goBack = [this] { goBack(); };
    context.currentPage = [this] { return pages ? pages->currentIndex() : -1; };
    context.ensurePage = [this](OrvoUi::PageId page) { return ensurePage(page); };
    context.pageStack = [this]() -> QWidget* { return pages; };
    context.appendLog = [this](const QString& text) { appendLog(text); };
    context.afterFirstFrame = [this](QObject* owner, std::function<void()> work) {
        firstFrame->add(owner, std::move(work));
    };
    return context;
}

// Each section is made before any page: pages are built by their sections.
void MainWindow::buildSections()
{
    // shell
    shellSection = makeShellSection();

    // profiles
    profilesSection = new ProfilesSection(sectionContext(), profilesPorts(), this);

    // connection
    connectionSection = new ConnectionSection(sectionContext(), connectionPorts(), this);

    // monitoring
    monitoringSection = new MonitoringSection(sectionContext(), monitoringPorts(), this);

    // provisioning
    provisioningSection = new ProvisioningSection(sectionContext(), provisioningPorts(), this);

    // settings
    settingsSection = new SettingsSection(sectionContext(), settingsPorts(), this);

    // bridge
}

void MainWindow::readStartupFlags()
{
    const int variant = QSettings().value(QStringLiteral("clusterVariant"), 4).toInt();
    OrvoUi::setClusterVariantValue(variant);
    bootLog(QStringLiteral("lux8: clusterVariant=%1").arg(variant));
    OrvoUi::setSimpleModeOn(OrvoSettings::simpleModeOn());
}

void MainWindow::setUpWindow()
{
    scrollGestures->onDragStart = [this] { clearRowHover(); };
    sheetDrag->onDragStart = [this] { clearRowHover(); };
    setWindowTitle(QStringLiteral("ORVO"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setMinimumSize(380, 740);
    setMaximumSize(380, 800);
    resize(380, 760);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(10, 10, 11));
    colours.setColor(QPalette::Base, QColor(10, 10, 11));
    colours.setColor(QPalette::Button, QColor(35, 35, 38));
    setPalette(colours);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    pages = new QStackedWidget(this);
}

// Only the table is read here: each index holds a placeholder until its page
// is first shown (ensurePage), so start-up builds the start page alone.
void MainWindow::buildPages()
{
    registeredPages.clear();
    for (int index = 0; index < OrvoUi::kPageCount; ++index)
        registeredPages.append(PageEntry{static_cast<OrvoUi::PageId>(index)});
    for (const PageEntry& entry : pageTable()) {
        const int index = OrvoUi::pageIndex(entry.id);
        if (index >= 0 && index < OrvoUi::kPageCount) registeredPages[index] = entry;
    }
    builtPages = QList<bool>(OrvoUi::kPageCount, false);
    for (int index = 0; index < OrvoUi::kPageCount; ++index)
        pages->addWidget(new PlaceholderPage(static_cast<OrvoUi::PageId>(index)));
}

void MainWindow::buildCaption()
{
    caption = new LuxCaption(this);
    caption->onMinimize = [this] { showMinimized(); };
    caption->onClose = [this] { close(); };
    caption->onThemeToggle = [this] {
        shellSection->pickTheme(themeSetting() == QLatin1String("light") ? QStringLiteral("dark")
                                                                         : QStringLiteral("light"));
    };
    layout()->addWidget(caption);
    static_cast<QVBoxLayout*>(layout())->addWidget(pages, 1);
}

void MainWindow::wearScrollAreas(QWidget* root)
{
    for (QScrollArea* area : root->findChildren<QScrollArea*>())
        ::wearFadeScrollBar(toolkit, area);
}

void MainWindow::buildNavigation()
{
    NavBar* bar = connectionSection->buildBottomNav();
    for (int i = 0; i < kNavButtonCount; ++i)
        navButtons[i] = bar->tab(i);
    navIndicator = bar->indicator();
    bottomNav = bar;
    layout()->addWidget(bottomNav);
    qApp->installEventFilter(this);
}

// The pipe client: the frame's, its handlers the sections'.
void MainWindow::connectIpcSignals()
{
    ipc.setAttemptSource(state);
    ipc.setServiceControl(&serviceControl());
    if (qEnvironmentVariableIsSet(IpcClient::kOwnServiceEnv)) {
        ipc.setOwnsService(true);
        qunsetenv(IpcClient::kOwnServiceEnv);
    }
    ipc.bootLogSink = [](const QString& line) { bootLog(line); };
    // On the window, so that cutting the pipe's links to it (closing, tests) cuts these too.
    connect(&ipc, &IpcClient::statusUpdated, this,
            [this](const QJsonObject& status) { connectionSection->onStatusUpdated(status); });
    connect(&ipc, &IpcClient::tunnelUp, this, [this] { connectionSection->onTunnelUp(); });
    connect(&ipc, &IpcClient::tunnelDown, this,
            [this](int attempt) { connectionSection->onTunnelDown(attempt); });
    connect(&ipc, &IpcClient::tunnelFailed, this, [this](const QString& reason, int attempt) {
        connectionSection->onTunnelFailed(reason, attempt);
    });
    connect(&ipc, &IpcClient::logLine, this, &MainWindow::appendLog);
}

void MainWindow::startTimers()
{
    profilesSection->startSubscriptionTimers();
    QTimer::singleShot(0, this, &MainWindow::onStartupFrame);
    QTimer::singleShot(400, this, &MainWindow::onReapplyFrame);
}

// The current server file: lastConfig when that file exists, else the
// default file beside the program (then written to lastConfig).
void MainWindow::chooseCurrentServer()
{
    const QString lastConfig = catalog->lastConfig();
    servers.chooseStartupServer();
    // Finding what a dead run left lists the whole servers folder, milliseconds
    // with thousands of servers: it waits for the first frame. A run alive by
    // then holds its folder's lock and is passed over.
    firstFrame->add(this, [this, lastConfig] { ServerStaging::sweep(catalog->listed() << lastConfig); });
}

// Home, unless a successor shows what its predecessor showed or a first
// start without servers asks for one; Home is then built after the first frame.
void MainWindow::openStartPage()
{
    RestartView::View kept;
    int start = OrvoUi::pageIndex(OrvoUi::PageId::Home);
    if (RestartView::take(&kept)) {
        for (int page : std::as_const(kept.history))
            pageHistory.push(page);
        start = kept.page;
    } else if (OrvoUi::simpleModeOn() && catalog->currentPath().isEmpty()) {
        start = OrvoUi::pageIndex(OrvoUi::PageId::AddConnection);
    }
    showPage(start, false);
    firstFrame->add(this, [this] { ensurePage(OrvoUi::PageId::Home); });
}

void MainWindow::startIpc()
{
    state->seedAttempts();
    shellSection->connectToService();
    bootLog(QStringLiteral("ctor: ipc started"));
    connectionSection->startStatusWatchdog();
}

void MainWindow::armStartupShots()
{
    if (QSettings().value(QStringLiteral("startMinimized"), false).toBool())
        QTimer::singleShot(0, this, &MainWindow::onStartMinimized);
    QTimer::singleShot(2500, this, [this] { connectionSection->autoConnectOnLaunch(); });
    if (!shellSection->isRunningAsAdmin())
        QTimer::singleShot(800, shellSection, &ShellSection::startServiceElevated);
}
