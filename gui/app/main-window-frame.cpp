// The window's frame: the frameless hint kept in place, closing (into the
// tray or out), a second start's raise request, and the application log.
#include "gui/app/mainwindow.h"

#include "gui/shell/application-log.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/shell-section.h"
#include "gui/widgets/first-frame-queue.h"

#include <QCloseEvent>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

// The value the boot log reports for a window that keeps its frame as wanted.
constexpr int kFrameInPlace = 0x40000;

// Puts the frameless hint back when something took it away.
void keepFrameless(QWidget* window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint) return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    if (visible) window->show();
    bootLog(QStringLiteral("lux6: thickframe re-applied"));
}

} // namespace

void MainWindow::appendLog(const QString& text)
{
    applicationLog->append(text);
}

// ---- frame and instance ------------------------------------------------------

void MainWindow::onStartupFrame()
{
    keepFrameless(this);
    const bool inPlace = windowFlags() & Qt::FramelessWindowHint;
    bootLog(QStringLiteral("lux6: startup thickframe=%1").arg(inPlace ? kFrameInPlace : 0));
}

void MainWindow::onReapplyFrame()
{
    keepFrameless(this);
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) keepFrameless(this);
}

void MainWindow::onSecondInstance(QLocalServer* server)
{
    // Any connection is a raise request; what it says is not read.
    while (QLocalSocket* socket = server->nextPendingConnection())
        socket->deleteLater();
    bootLog(QStringLiteral("single instance: asked to come forward"));
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::onStartMinimized()
{
    hide();
    finishStartup();
}

void MainWindow::finishStartup()
{
    firstFrame->runNow();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (quitting || !shellSection->trayShowsIcon()) {
        if (!quitting && ipc.ownsService()) shellSection->endOwnService();
        event->accept();
        return;
    }
    hide();
    event->ignore();
}
