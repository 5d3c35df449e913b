/*
 * Brings the process into a known state for window tests and plays input to it. prepare() runs
 * once, reset() before each window, and the window is built and shown after that. Settings, boot
 * log, theme globals and the application style sheet outlast a window, so they are reset
 * explicitly.
 */
#include "tests/gui/app/window-fixture.h"

#include "gui/app/mainwindow.h"
#include "gui/base/process-state.h"
#include "gui/base/settings-keys.h"
#include "gui/base/theme-palette.h"
#include "gui/monitoring/latency-probes.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/interface-startup.h"
#include "tests/support/user-folders.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTest>

namespace WindowFixture {

void prepare(const QTemporaryDir& root)
{
    OrvoTest::isolateUserFolders(root);
    QCoreApplication::setOrganizationName(QString::fromLatin1(OrvoSettings::kOrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(OrvoSettings::kApplicationName));
    QApplication::setFont(loadApplicationFonts(QStringLiteral(ORVO_BIN_DIR "/fonts"), QStringLiteral("en")));
    qApp->setStyleSheet(applicationStyleSheet(kDarkPalette));
    // Windows under test never probe the network.
    LatencyProbes::setDefaultMeasures(LatencyProbes::offlineMeasures());
}

void reset()
{
    // Needs prepare() first: a default QSettings finds its store through the organization and
    // application names set there.
    QSettings().clear();
    QFile::remove(bootLogPath());
    OrvoUi::resetProcessState();
}

void buildPages(MainWindow* window)
{
    for (int index = 0; index < OrvoUi::kPageCount; ++index)
        window->ensurePage(index);
}

bool show(MainWindow* window)
{
    window->move(100, 100);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) return false;
    window->settleNavigation();
    return true;
}

void restoreDarkTheme()
{
    lightTheme = false;
    activePalette = &kDarkPalette;
    qApp->setStyleSheet(applicationStyleSheet(kDarkPalette));
}

QStringList bootLines()
{
    QFile file(bootLogPath());
    // No file means no lines, as right after reset(). Otherwise each line loses its text up to the
    // first space: "12:00 ready" becomes "ready".
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QString& line :
         QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lines << line.section(QLatin1Char(' '), 1);
    return lines;
}

bool send(QObject* receiver, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButton button)
{
    // A release reports no button held; a move reports the held button but none as its cause.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    return QApplication::sendEvent(receiver, &event);
}

} // namespace WindowFixture
