#include "gui/app/gallery.h"

#include "gui/app/gallery-samples.h"
#include "gui/app/mainwindow.h"
#include "gui/base/process-state.h"
#include "gui/base/theme-palette.h"
#include "gui/connection/connection-controller.h"
#include "gui/connection/connection-section.h"
#include "gui/monitoring/latency-probes.h"
#include "gui/profiles/profiles-section.h"
#include "gui/profiles/server-store.h"
#include "gui/provisioning/pages/share-conn-page.h"
#include "gui/provisioning/share-content.h"
#include "gui/provisioning/share-session.h"
#include "gui/settings/settings-section.h"
#include "gui/shell/interface-startup.h"
#include "gui/shell/system-service-control.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/toasts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

// Set in the private run: the home it runs in.
constexpr char kHomeEnv[] = "ORVO_GALLERY_HOME";

// The sample data must never reach the user's settings, servers or service:
// the pictures are made by a second run of this program in a home of its own.
int runInPrivateHome(const QString& dir)
{
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot make a temporary home\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const auto place = [&](const char* name, const QString& sub) {
        const QString path = home.filePath(sub);
        QDir().mkpath(path);
        env.insert(QString::fromLatin1(name), path);
    };
    place("HOME", QStringLiteral("."));
    place("XDG_CONFIG_HOME", QStringLiteral(".config"));
    place("XDG_DATA_HOME", QStringLiteral(".local/share"));
    place("XDG_STATE_HOME", QStringLiteral(".local/state"));
    place("XDG_CACHE_HOME", QStringLiteral(".cache"));
    place("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    place("ORVO_PROGRAMDATA", QStringLiteral("programdata"));
    place("ORVO_PIPE_DIR", QStringLiteral("run")); // no service answers here
    env.insert(QString::fromLatin1(kHomeEnv), home.path());
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--screenshots"), QDir(dir).absolutePath()});
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit) return 1;
    return run.exitCode();
}

// The pictures need no service: nothing is started, asked for or elevated.
class NoServiceControl : public ServiceControl
{
public:
    bool isRunningAsAdmin() const override { return false; }
    bool serviceInstalled() const override { return false; }
    bool serviceRunning() const override { return true; }
    bool startService() override { return false; }
    bool startDetached(const QString&, const QStringList&, const QString&) override { return false; }
    Elevated startElevated(const QString&, const QStringList&, const QString&, QString*) override
    {
        return Elevated::Refused;
    }
    QString applicationDir() const override { return QCoreApplication::applicationDirPath(); }
};

void useTheme(bool light)
{
    lightTheme = light;
    activePalette = light ? &kLightPalette : &kDarkPalette;
    qApp->setStyleSheet(applicationStyleSheet(*activePalette));
    QSettings settings; // the theme page shows the setting that matches the picture
    settings.setValue(QStringLiteral("theme"), light ? QStringLiteral("light") : QStringLiteral("dark"));
    settings.sync();
}

// Events for `ms`, so that fades, layouts and timers run as on screen.
void runFor(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// The start-up fades of the home plate and the orb end by dropping their
// effects; anything still fading after 3 s is pictured as it stands.
void waitForFades(QWidget* window)
{
    const QDeadlineTimer deadline(3000);
    const auto fading = [window] {
        for (auto* effect : window->findChildren<QGraphicsOpacityEffect*>())
            if (effect->isEnabled() && effect->opacity() < 1.0) return true;
        return false;
    };
    runFor(50);
    while (fading() && !deadline.hasExpired())
        runFor(20);
}

// No service answers the gallery: its status watchdog would force the sample
// states down and put "not responding" over the later pictures. The real
// program's watchdog is started the same way and left as it is.
void quietWatchdog(MainWindow& window)
{
    if (window.connectionSection && window.connectionSection->statusWatchdogTimer)
        window.connectionSection->statusWatchdogTimer->stop();
}

class Shooter
{
public:
    Shooter(const QString& dir, const QString& theme) : dir(dir), theme(theme) {}
    void shoot(QWidget* window, const QString& name)
    {
        const QString path = QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(name, theme));
        if (window->grab().toImage().save(path)) {
            ++written;
            return;
        }
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++failed;
    }
    int written = 0;
    int failed = 0;

private:
    QString dir;
    QString theme;
};

QString pageName(int index)
{
    return QStringLiteral("page-%1-%2")
        .arg(index, 2, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(OrvoUi::kPages[index].name));
}

// A share needs SSH to a real server; the result page shows one prepared
// from the current sample server's own file in the app's format.
void showSampleShare(MainWindow& window)
{
    auto* page = window.findChild<ShareConnPage*>();
    if (!page) return;
    const QJsonObject serverFile = ServerStore::configFromFile(window.catalog->currentPath());
    const ShareContent content =
        ShareContent::prepare(AppShareFormat, serverFile, QString(), QStringLiteral("Server 1"));
    page->showContent(content, QString());
    runFor(200); // the code is fitted on the next turns
}

// The 37 pages; a page that shows another in its place says so in its name.
void shootPages(MainWindow& window, Shooter& shooter, const QString& prefix)
{
    for (int index = 0; index < OrvoUi::kPageCount; ++index) {
        window.showPage(index, false);
        QCoreApplication::processEvents();
        window.settleNavigation();
        runFor(30);
        if (index == OrvoUi::pageIndex(OrvoUi::PageId::ShareConnection) &&
            window.pages->currentIndex() == index)
            showSampleShare(window);
        QString name = prefix + pageName(index);
        const int shown = window.pages->currentIndex();
        if (shown != index)
            name +=
                QStringLiteral("-simple-mode-shows-%1").arg(QString::fromLatin1(OrvoUi::kPages[shown].name));
        shooter.shoot(&window, name);
    }
}

QJsonObject sampleStatus(bool connected, const char* state)
{
    return {{"connected", connected},
            {"state", QString::fromLatin1(state)},
            {"backend", "awg"},
            {"server", "203.0.113.10"},
            {"rxBytes", 31488.0 * 1024},
            {"txBytes", 2.5 * 1024 * 1024},
            {"upSince", double(QDateTime::currentMSecsSinceEpoch() - 3723000)}};
}

// The home page's states, its sheets and a toast of each kind.
void shootHomeStates(MainWindow& window, Shooter& shooter)
{
    window.showPage(OrvoUi::PageId::Home, false);
    window.settleNavigation();
    window.connectionSection->connection->applyStatus(sampleStatus(false, "handshaking"));
    runFor(300);
    shooter.shoot(&window, QStringLiteral("home-connecting"));
    window.connectionSection->connection->applyStatus(sampleStatus(true, "connected"));
    runFor(300);
    shooter.shoot(&window, QStringLiteral("home-connected"));
    window.profilesSection->openProtoSheet();
    runFor(500);
    shooter.shoot(&window, QStringLiteral("sheet-protocol"));
    window.sheets->closeProtoSheet();
    runFor(400);
    window.settingsSection->showSplitDrawer();
    runFor(500);
    shooter.shoot(&window, QStringLiteral("sheet-split"));
    window.sheets->closeSheet();
    runFor(400);
    // The user's disconnect, before the service says the tunnel is down.
    window.connectionSection->connection->onDisconnectClicked();
    runFor(300);
    shooter.shoot(&window, QStringLiteral("home-disconnecting"));
    // What the service answers a disconnect with: the tunnel went down, then its status.
    window.connectionSection->onTunnelDown(window.state->attempt());
    window.connectionSection->connection->applyStatus(
        QJsonObject{{"connected", false}, {"state", "disconnected"}});
    runFor(300);
    shooter.shoot(&window, QStringLiteral("home-disconnected"));
    ::showToast(window.toolkit, QStringLiteral("Configuration saved"), 60000, false, false);
    runFor(400);
    shooter.shoot(&window, QStringLiteral("toast-info"));
    ::showToast(window.toolkit, QStringLiteral("The ORVO service is not responding"), 60000, true, false);
    runFor(400);
    shooter.shoot(&window, QStringLiteral("toast-error"));
}

int shootAll(const QString& dir)
{
    QString error;
    if (!GallerySamples::seed(&error)) {
        std::fprintf(stderr, "gallery samples: %s\n", qPrintable(error));
        return 1;
    }
    // Pictures only: the probes send nothing and answer at once; nobody is asked to elevate.
    LatencyProbes::setDefaultMeasures(LatencyProbes::offlineMeasures());
    OrvoUi::setAdminPromptAllowed(false);
    NoServiceControl noService;
    setServiceControl(&noService);
    int written = 0;
    int failed = 0;
    for (const bool simple : {false, true}) {
        for (const bool light : {false, true}) {
            useTheme(light);
            QSettings().setValue(QStringLiteral("simpleMode"), simple);
            Shooter shooter(dir, light ? QStringLiteral("light") : QStringLiteral("dark"));
            {
                MainWindow window;
                quietWatchdog(window);
                window.show();
                waitForFades(&window);
                shootPages(window, shooter, simple ? QStringLiteral("simple-") : QString());
                if (!simple) shootHomeStates(window, shooter);
            }
            written += shooter.written;
            failed += shooter.failed;
        }
    }
    setServiceControl(nullptr);
    std::printf("%d pictures in %s\n", written, qPrintable(dir));
    return failed == 0 ? 0 : 1;
}

} // namespace

int runGallery(const QString& dir)
{
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(dir));
        return 1;
    }
    if (qEnvironmentVariableIsEmpty(kHomeEnv)) return runInPrivateHome(dir);
    return shootAll(dir);
}
