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

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

using P = OrvoUi::PageId;

// ==== Routing and preferences =================================================

QList<PageEntry> MainWindow::preferencesPages()
{
    return {{P::SettingsMenu}, {P::ConnectionHub}, {P::Dns},      {P::SiteSplit}, {P::KillSwitch},
            {P::Application},  {P::About},         {P::Language}, {P::AppSplit},  {P::KillSwitchExceptions},
            {P::News},         {P::NewsItem},      {P::Theme},    {P::Geo}};
}
void MainWindow::loadNews() {}
bool MainWindow::hasUnreadNews() const
{
    return false;
}
void MainWindow::updateSplitStatus() {}
void MainWindow::onBuildTagClicked()
{
    QGuiApplication::clipboard()->setText(QString::fromLatin1(kBuildTag));
    appendLog(t("build tag copied", "тег сборки скопирован"));
}
// The website is not open yet; the button says so and opens nothing.
void MainWindow::onConfigWebsiteClicked()
{
    showToast(t("The website is coming soon", "Сайт скоро откроется"), 2500);
}
