// orvo-gui's entry: a flat start-up script, one step after another, each
// logged, before and around the one main window.
#include "common/crash-handler.h"
#include "gui/app/first-frame-probe.h"
#include "gui/app/gallery.h"
#include "gui/app/mainwindow.h"
#include "gui/base/process-state.h"
#include "gui/base/settings-keys.h"
#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"
#include "gui/provisioning/provisioning-log.h"
#include "gui/shell/click-spy.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/interface-startup.h"
#include "gui/shell/pages/window-helpers.h"
#include "gui/shell/shell-section.h"
#include "gui/shell/single-instance.h"
#include "gui/widgets/toolkit-log.h"

#include <QApplication>
#include <QLocalServer>
#include <QTimer>
#include <QTranslator>

namespace {

// The folder after "--screenshots"; empty when not asked for.
QString galleryFolder(const QStringList& args)
{
    const qsizetype at = args.indexOf(QStringLiteral("--screenshots"));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication::setDesktopFileName(QStringLiteral("ORVO.VPN.Client"));
    installCrashHandler(QStringLiteral("gui"));
    installTerminateHandlers();
    setToolkitLogSink(bootLog);
    OrvoProvisioning::setLogSink(bootLog);
    QApplication app(argc, argv);
    app.setOrganizationName(QString::fromLatin1(OrvoSettings::kOrganizationName));
    app.setApplicationName(QString::fromLatin1(OrvoSettings::kApplicationName));
    const QStringList args = app.arguments();
    const QString gallery = galleryFolder(args);
    OrvoUi::setAdminPromptAllowed(!args.contains(QStringLiteral("--no-admin-prompt")));

    SingleInstanceGuard guard;
    if (gallery.isEmpty() && !qEnvironmentVariableIsSet("ORVO_ALLOW_MULTI")) {
        const int probes =
            args.contains(QStringLiteral("--successor")) ? SingleInstanceGuard::kSuccessorProbes : 1;
        if (guard.claim(probes) == SingleInstanceGuard::Claim::AnotherRuns) return 0;
    }

    const QString appDir = QCoreApplication::applicationDirPath();
    QTranslator plurals;
    if (!loadPluralForms(&plurals, appDir)) bootLog(QStringLiteral("plural forms: orvo_en.qm not found"));
    QTranslator translator;
    loadInterfaceLanguage(&translator, appDir);
    const QFont font = loadApplicationFonts(appDir + QStringLiteral("/fonts"), uiLanguage);
    QApplication::setFont(font);
    loadTheme();
    app.setStyleSheet(applicationStyleSheet(*activePalette));
    bootLog(QStringLiteral("font: %1 theme: %2").arg(font.family(), lightTheme ? "light" : "dark"));
    app.installEventFilter(new ClickSpy(&app));
    if (!gallery.isEmpty()) return runGallery(gallery);

    bootLog(QStringLiteral("constructing main window"));
    MainWindow window;
    if (guard.server()) window.shellSection->instanceGuard = &guard;
    if (QLocalServer* server = guard.server())
        QObject::connect(server, &QLocalServer::newConnection, &window,
                         [&window, server] { window.onSecondInstance(server); });
    centreOnPrimaryScreen(&window);
    bootLog(QStringLiteral("main window constructed, showing"));
    FirstFrameProbe::attachIfAsked(&window, [&window] { window.showPage(OrvoUi::PageId::Servers, false); });
    window.show();
    QTimer::singleShot(0, &window, &MainWindow::onReapplyFrame);
    QTimer::singleShot(250, &window, &MainWindow::onReapplyFrame);
    if (qEnvironmentVariableIsSet("ORVO_CLIP_AUDIT") && args.contains(QStringLiteral("--audit-tour")))
        QTimer::singleShot(1200, window.shellSection, &ShellSection::onAuditTourStart);
    QTimer::singleShot(4000, window.shellSection, &ShellSection::onStartupUpdateCheck);
    bootLog(QStringLiteral("shown, entering event loop"));
    return app.exec();
}
