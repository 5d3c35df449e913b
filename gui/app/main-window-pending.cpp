// The main window's sections whose subsystems are not built yet: their page
// tables (every page a placeholder, the simple-mode redirects already in
// place) and the hooks the constructor, navigation and event filter call, as
// empty glue. A subsystem that arrives moves its section into its own
// gui/<sub>/main-window-<sub>.cpp and fills it.
#include "gui/app/mainwindow.h"

#include "common/control-protocol.h"
#include "gui/base/process-state.h"
#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/monitoring/latency-probes.h"
#include "gui/shell/page-navigation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

using P = OrvoUi::PageId;

// ==== Connection control ======================================================

QList<PageEntry> MainWindow::connectionPages()
{
    return {{P::Home}};
}

// A plain bar until the painted one comes: the four buttons open their pages,
// the share button is left out in simple mode.
QWidget* MainWindow::buildBottomNav()
{
    static const char* const names[kNavButtonCount][2] = {
        {"Home", "Главная"}, {"Share", "Поделиться"}, {"Settings", "Настройки"}, {"Add", "Добавить"}};
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bottomNav"));
    bar->setFixedHeight(64);
    bar->setStyleSheet(themed(QStringLiteral("#bottomNav{background-color:@bgSurface@;}"
                                             "QToolButton{color:@textTertiary@;border:none;font-size:13px;}"
                                             "QToolButton[orvoActive=\"true\"]{color:@accentLight@;}"
                                             "#navIndicator{background-color:@accentLight@;}")));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < kNavButtonCount; ++i) {
        if (i == 1 && OrvoUi::simpleModeOn()) continue;
        auto* button = new QToolButton(bar);
        button->setText(t(names[i][0], names[i][1]));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        const int page = kNavButtonPages[i];
        connect(button, &QToolButton::clicked, this, [this, page] { showPage(page, true); });
        row->addWidget(button);
        navButtons[i] = button;
    }
    navIndicator = new QWidget(bar);
    navIndicator->setObjectName(QStringLiteral("navIndicator"));
    navIndicator->setFixedHeight(2);
    return bar;
}
void MainWindow::buildTray()
{
    createTrayIcon();
}
void MainWindow::rebuildDrawerServers() {}
void MainWindow::updateCurrentServer() {}
void MainWindow::layoutDrawer() {}
void MainWindow::onDrawerSettled()
{
    layoutDrawer();
}
void MainWindow::onStatusWatchdogTick() {}
void MainWindow::tickUptime() {}
void MainWindow::autoConnectOnLaunch(const QString&) {}
// Until the status is applied for real: the tunnel flag follows "connected"
// (the quit flow reads it), and a tunnel that came up asks for a status.
void MainWindow::onStatusUpdated(const QJsonObject& status)
{
    state->setTunnelConnected(status.value(OrvoProto::StatusKey::Connected).toBool());
}
void MainWindow::onTunnelUp(const QString&, int)
{
    ipc.requestStatus();
}
void MainWindow::onTunnelDown(int)
{
    state->setTunnelConnected(false);
}
void MainWindow::onTunnelFailed(const QString&, int) {}
