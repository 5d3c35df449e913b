// The real window under a private X server (Xvfb, which picks its own free
// display) with a small window manager (openbox), driven by xdotool: its
// place and shape, a screenshot, and moving and resizing it by the frame.
#include "tests/support/test-environment.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

void stop(QProcess* process)
{
    if (process->state() == QProcess::NotRunning) return;
    process->terminate();
    if (!process->waitForFinished(3000)) process->kill();
    process->waitForFinished(3000);
}

// Xvfb on a display it chooses itself, and openbox on it; DISPLAY is set for
// this process and its children.
class XSession
{
public:
    bool start(QString* why)
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                *why = QStringLiteral("%1 is not installed (scripts/packages-gui.txt)").arg(tool);
                return false;
            }
        }
        server.start(QStringLiteral("Xvfb"),
                     {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        QByteArray number;
        while (!number.contains('\n') && server.waitForReadyRead(10000))
            number += server.readAllStandardOutput();
        if (!number.contains('\n')) {
            *why = QStringLiteral("Xvfb did not start");
            return false;
        }
        display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        qputenv("DISPLAY", display.toLatin1());
        wm.start(QStringLiteral("openbox"), {"--sm-disable"});
        // The window manager is up once it has claimed the root window.
        for (int i = 0; i < 100 && !run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
             ++i)
            QThread::msleep(50);
        return true;
    }
    ~XSession()
    {
        stop(&wm);
        stop(&server);
    }
    QString display;

private:
    QProcess server;
    QProcess wm;
};

XSession* session = nullptr;
QString sessionProblem;

QRect windowGeometry(const QString& id)
{
    const QString text = run("xdotool", {"getwindowgeometry", "--shell", id});
    auto number = [&text](const char* key) {
        const QRegularExpression pattern(QStringLiteral("^%1=(-?\\d+)$").arg(key),
                                         QRegularExpression::MultilineOption);
        return pattern.match(text).captured(1).toInt();
    };
    return QRect(number("X"), number("Y"), number("WIDTH"), number("HEIGHT"));
}

// Presses at `from`, moves by `by` in steps, releases; the pauses let the
// window manager take the grab as a hand would.
void drag(QPoint from, QPoint by)
{
    QStringList args{"mousemove",
                     QString::number(from.x()),
                     QString::number(from.y()),
                     "sleep",
                     "0.2",
                     "mousedown",
                     "1",
                     "sleep",
                     "0.3"};
    for (int step = 1; step <= 5; ++step) {
        const QPoint at = from + by * step / 5;
        args << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "sleep"
             << "0.1";
    }
    args << "sleep"
         << "0.2"
         << "mouseup"
         << "1";
    run("xdotool", args);
}

} // namespace

class TestWindowE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void centredFramelessWindow();
    void screenshotIsNotBlank();
    void captionDragMovesTheWindow();
    void bottomEdgeResizesWithinLimits();

private:
    QRect geometry() const { return windowGeometry(windowId); }
    QTemporaryDir root;
    std::unique_ptr<QProcess> gui;
    QString windowId;
};

void TestWindowE2e::initTestCase()
{
    if (!session) QSKIP(qPrintable(sessionProblem));
    for (const char* folder : {"config", "data", "cache", "runtime"})
        QDir().mkpath(root.filePath(folder));
    QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                           {"XDG_DATA_HOME", "data"},
                                           {"XDG_CACHE_HOME", "cache"},
                                           {"XDG_RUNTIME_DIR", "runtime"}})
        env.insert(variable, root.filePath(folder));
    env.insert("QT_QPA_PLATFORM", "xcb");
    // No service or supervisor can come up for this copy (a file stands where the
    // pipe folder would be), so its retries start nothing that outlives the test.
    QFile(root.filePath("no-pipes")).open(QIODevice::WriteOnly);
    env.insert("ORVO_PIPE_DIR", root.filePath("no-pipes/run"));
    env.insert("ORVO_SCM_PROGRAM", root.filePath("no-supervisor"));
    env.insert("ORVO_PROGRAMDATA", root.filePath("programdata"));
    env.insert("DISPLAY", session->display);
    gui = std::make_unique<QProcess>();
    gui->setProcessEnvironment(env);
    gui->start(OrvoTest::programPath(QStringLiteral("orvo-gui")));
    QTRY_VERIFY_WITH_TIMEOUT(
        !(windowId = run("xdotool", {"search", "--onlyvisible", "--name", "^ORVO$"}).trimmed()).isEmpty(),
        15000);
    windowId = windowId.section('\n', 0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(geometry().size(), QSize(380, 760), 5000);
}

void TestWindowE2e::cleanupTestCase()
{
    if (gui) stop(gui.get());
}

void TestWindowE2e::centredFramelessWindow()
{
    // Screen 1280 x 1024: the centre of the window's rectangle on the centre of the screen.
    const QRect g = geometry();
    QCOMPARE(g.topLeft(), QPoint(639 - 189, 511 - 379));
    const QString extents = run("xprop", {"-id", windowId, "_NET_FRAME_EXTENTS"});
    QVERIFY2(extents.contains("= 0, 0, 0, 0"), qPrintable(extents));
}

void TestWindowE2e::screenshotIsNotBlank()
{
    const QRect g = geometry();
    auto grab = [g] {
        return QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
    };
    auto colours = [](const QImage& image) {
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                seen.insert(image.pixel(x, y));
        return seen.size();
    };
    // Painted once text, bar and caption show in more than a handful of colours.
    QTRY_VERIFY_WITH_TIMEOUT(colours(grab()) > 8, 5000);
    const QImage shot = grab();
    QDir().mkpath(QStringLiteral(ORVO_SCREENSHOT_DIR));
    shot.save(QStringLiteral(ORVO_SCREENSHOT_DIR "/xvfb-window.png"));
    // The dark theme's base colour fills the page.
    QCOMPARE(QColor(shot.pixel(190, 200)), QColor(10, 10, 11));
}

void TestWindowE2e::captionDragMovesTheWindow()
{
    const QRect before = geometry();
    drag(before.topLeft() + QPoint(100, 15), QPoint(-120, 90));
    QTRY_COMPARE_WITH_TIMEOUT(geometry().topLeft(), before.topLeft() + QPoint(-120, 90), 5000);
    QCOMPARE(geometry().size(), before.size());
}

void TestWindowE2e::bottomEdgeResizesWithinLimits()
{
    const QRect before = geometry();
    const QPoint edge = before.topLeft() + QPoint(190, before.height() - 3);
    drag(edge, QPoint(0, 150));
    QTRY_COMPARE_WITH_TIMEOUT(geometry().height(), 800, 5000);
    drag(geometry().topLeft() + QPoint(190, 800 - 3), QPoint(0, -200));
    QTRY_COMPARE_WITH_TIMEOUT(geometry().height(), 740, 5000);
    QCOMPARE(geometry().width(), 380);
    QCOMPARE(geometry().topLeft(), before.topLeft());
}

int main(int argc, char** argv)
{
    XSession x;
    if (x.start(&sessionProblem)) {
        session = &x;
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    TestWindowE2e test;
    return QTest::qExec(&test, argc, argv);
}

#include "test-window-e2e.moc"
