#include "tests/support/test-environment.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kShown = QStringLiteral("shown, entering event loop");
const QString kAskedToRaise =
    QStringLiteral("single instance: another copy is running - asked it to come forward, exiting");
const QString kRaised = QStringLiteral("single instance: asked to come forward");

// The processes whose parent is this test: with the test as their subreaper,
// what a copy started detached (its portable orvo-service) lands here once
// that copy has ended.
QList<pid_t> ownChildren()
{
    const QByteArray me = QByteArray::number(::getpid());
    QList<pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!isPid || !status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("PPid:") && line.mid(5).trimmed() == me) children << pid;
        }
    }
    return children;
}

// Ends and reaps them, until none is left (one may still be starting another).
void reapOwnChildren()
{
    for (QList<pid_t> left = ownChildren(); !left.isEmpty(); left = ownChildren()) {
        for (const pid_t pid : left) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
}

// One user's folders, shared by the copies of orvo-gui a test starts.
class User
{
public:
    User()
    {
        for (const char* folder : {"config", "data", "cache", "runtime"})
            QDir().mkpath(root.filePath(folder));
        QFile::setPermissions(root.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        env.insert("XDG_DATA_HOME", root.filePath("data"));
        env.insert("XDG_CACHE_HOME", root.filePath("cache"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        env.insert("ORVO_PROGRAMDATA", root.filePath("programdata"));
        // No service or supervisor can come up for these copies (a file stands where
        // the pipe folder would be), so their retries start nothing that outlives the test.
        QFile(root.filePath("no-pipes")).open(QIODevice::WriteOnly);
        env.insert("ORVO_PIPE_DIR", root.filePath("no-pipes/run"));
        env.insert("ORVO_SCM_PROGRAM", root.filePath("no-supervisor"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("ORVO_ALLOW_MULTI");
    }
    ~User()
    {
        for (auto& process : started) {
            process->terminate();
            if (!process->waitForFinished(3000)) process->kill();
            process->waitForFinished(3000);
        }
        reapOwnChildren();
    }

    QProcess* start(const QStringList& args = {}, bool allowMulti = false)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment own = env;
        if (allowMulti) own.insert("ORVO_ALLOW_MULTI", QString());
        process->setProcessEnvironment(own);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(OrvoTest::programPath(QStringLiteral("orvo-gui")), args);
        process->waitForStarted(5000);
        started.push_back(std::move(process));
        return started.back().get();
    }

    QStringList bootLines() const
    {
        QFile file(root.filePath("runtime/orvo/orvo-gui-boot.log"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines;
        for (const QString& line : QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts))
            lines << line.section(' ', 1);
        return lines;
    }
    int count(const QString& line) const { return bootLines().count(line); }

    QTemporaryDir root;
    QProcessEnvironment env;

private:
    std::vector<std::unique_ptr<QProcess>> started;
};

bool running(const QProcess* process)
{
    return process->state() == QProcess::Running;
}

bool endedWithZero(QProcess* process)
{
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(10000)) return false;
    return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

} // namespace

// orvo-gui as a program: its start-up log, one copy per user, the gallery.
class TestOrvoGuiProgram : public QObject
{
    Q_OBJECT
private slots:
    // A copy that runs past its first retry starts orvo-service detached; it
    // must not outlive the test.
    void initTestCase() { QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    void bootLogRunsFromConstructorToEventLoop();
    void secondStartRaisesTheFirstAndExits();
    void allowMultiEvenEmptyLetsBothRun();
    void simultaneousStartsLeaveOneInstance();
    void successorTakesOverFromAnEndingPredecessor();
    void successorOfAStayingPredecessorGivesUp();
    void galleryWritesEveryPageInBothThemes();
    void programMatchesFontsItself();
};

void TestOrvoGuiProgram::bootLogRunsFromConstructorToEventLoop()
{
    User user;
    QProcess* gui = user.start();
    QTRY_COMPARE_WITH_TIMEOUT(user.count(kShown), 1, 10000);
    const QStringList expected = {
        "constructing main window", "ctor: enter", "ctor: pages registered",           "ctor: tray built",
        "ctor: ipc started",        "ctor: done",  "main window constructed, showing", kShown};
    const QStringList lines = user.bootLines();
    qsizetype at = -1;
    for (const QString& line : expected) {
        const qsizetype next = lines.indexOf(line, at + 1);
        QVERIFY2(next > at, qPrintable(line + " missing or out of order in:\n" + lines.join('\n')));
        at = next;
    }
    QVERIFY(lines.contains(QStringLiteral("font: Inter theme: dark")));
    QVERIFY(running(gui));
}

void TestOrvoGuiProgram::secondStartRaisesTheFirstAndExits()
{
    User user;
    QProcess* first = user.start();
    QTRY_COMPARE_WITH_TIMEOUT(user.count(kShown), 1, 10000);
    QProcess* second = user.start();
    QVERIFY(endedWithZero(second));
    QCOMPARE(user.count(kAskedToRaise), 1);
    // Its probe and its request both reach the first, each a request to come forward.
    QTRY_VERIFY_WITH_TIMEOUT(user.count(kRaised) >= 1, 5000);
    QCOMPARE(user.count(kShown), 1);
    QVERIFY(running(first));
}

void TestOrvoGuiProgram::allowMultiEvenEmptyLetsBothRun()
{
    User user;
    QProcess* first = user.start({}, true);
    QProcess* second = user.start({}, true);
    QTRY_COMPARE_WITH_TIMEOUT(user.count(kShown), 2, 10000);
    QVERIFY(running(first) && running(second));
    QCOMPARE(user.count(kAskedToRaise), 0);
}

void TestOrvoGuiProgram::simultaneousStartsLeaveOneInstance()
{
    User user;
    // Started back to back, without waiting for the first to get going.
    QProcess* a = user.start();
    QProcess* b = user.start();
    QTRY_VERIFY_WITH_TIMEOUT(!running(a) || !running(b), 10000);
    QProcess* loser = running(a) ? b : a;
    QProcess* winner = loser == a ? b : a;
    QVERIFY(endedWithZero(loser));
    QTRY_COMPARE_WITH_TIMEOUT(user.count(kShown), 1, 10000);
    QCOMPARE(user.count(kAskedToRaise), 1);
    QVERIFY(running(winner));
}

void TestOrvoGuiProgram::successorTakesOverFromAnEndingPredecessor()
{
    User user;
    QProcess* predecessor = user.start();
    QTRY_COMPARE_WITH_TIMEOUT(user.count(kShown), 1, 10000);
    QProcess* successor = user.start({"--successor"});
    // Each probe reaches the predecessor; once one has, let it end.
    QTRY_VERIFY_WITH_TIMEOUT(user.count(kRaised) >= 1, 5000);
    predecessor->terminate();
    QVERIFY(predecessor->waitForFinished(5000));
    QTRY_COMPARE_WITH_TIMEOUT(user.count(kShown), 2, 10000);
    QVERIFY(running(successor));
    QCOMPARE(user.count(kAskedToRaise), 0);
}

void TestOrvoGuiProgram::successorOfAStayingPredecessorGivesUp()
{
    User user;
    QProcess* predecessor = user.start();
    QTRY_COMPARE_WITH_TIMEOUT(user.count(kShown), 1, 10000);
    QElapsedTimer clock;
    clock.start();
    QProcess* successor = user.start({"--successor"});
    QVERIFY(endedWithZero(successor));
    QVERIFY2(clock.elapsed() >= 14 * 200, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(user.count(kAskedToRaise), 1);
    QVERIFY(running(predecessor));
}

void TestOrvoGuiProgram::galleryWritesEveryPageInBothThemes()
{
    User user;
    const QString dir = QStringLiteral(ORVO_SCREENSHOT_DIR);
    QProcess* gallery = user.start({"--screenshots", dir});
    QVERIFY(gallery->waitForFinished(180000));
    QCOMPARE(gallery->exitCode(), 0);
    const QStringList pictures = QDir(dir).entryList({"page-*.png"}, QDir::Files, QDir::Name);
    const QStringList simple = QDir(dir).entryList({"simple-page-*.png"}, QDir::Files, QDir::Name);
    for (const char* theme : {"dark", "light"}) {
        QCOMPARE(pictures.filter(QStringLiteral("-%1.png").arg(theme)).size(), 37);
        QCOMPARE(simple.filter(QStringLiteral("-%1.png").arg(theme)).size(), 37);
        QVERIFY(pictures.contains(QStringLiteral("page-00-home-%1.png").arg(theme)));
        QVERIFY(pictures.contains(QStringLiteral("page-36-quality-%1.png").arg(theme)));
        QVERIFY(
            simple.contains(QStringLiteral("simple-page-17-share-simple-mode-shows-home-%1.png").arg(theme)));
        for (const char* extra :
             {"home-connecting", "home-connected", "home-disconnecting", "home-disconnected",
              "sheet-protocol", "sheet-split", "toast-info", "toast-error"})
            QVERIFY2(QFile::exists(QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(extra, theme))), extra);
    }
    // The share result shows a prepared share: its QR code's white frame
    // covers a good part of the dark page.
    const QImage share(QDir(dir).filePath(QStringLiteral("page-21-share-connection-dark.png")));
    int white = 0;
    for (int y = 0; y < share.height(); ++y)
        for (int x = 0; x < share.width(); ++x)
            white += qGray(share.pixel(x, y)) > 240;
    QVERIFY2(white > share.width() * share.height() / 10, qPrintable(QString::number(white)));
    // The sample data lived in a home of the gallery's own, not the user's.
    QVERIFY(!QFile::exists(user.root.filePath("config/ORVO/orvo-gui.conf")));
    QVERIFY(QDir(user.root.filePath("data")).isEmpty());
    for (const QString& name : pictures) {
        const QImage image(QDir(dir).filePath(name));
        QCOMPARE(image.size(), QSize(380, 760));
        // Not blank: the page's text differs from its background.
        const QRgb background = image.pixel(190, 200);
        bool marked = false;
        for (int y = 0; y < image.height() && !marked; y += 2)
            for (int x = 0; x < image.width() && !marked; x += 2)
                marked = image.pixel(x, y) != background;
        QVERIFY2(marked, qPrintable(name));
    }
    // No service answers the gallery, yet no picture but the error toast's own
    // carries the error toast's red dot: the status watchdog stays quiet.
    const auto errorDots = [&dir](const QString& name) {
        const QImage image(QDir(dir).filePath(name));
        int dots = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                dots +=
                    qAbs(c.red() - 0xE7) < 12 && qAbs(c.green() - 0x5C) < 12 && qAbs(c.blue() - 0x5C) < 12;
            }
        return dots;
    };
    for (const char* theme : {"dark", "light"}) {
        QVERIFY(errorDots(QStringLiteral("toast-error-%1.png").arg(theme)) > 20);
        for (const char* home : {"page-00-home", "home-connecting", "home-connected", "home-disconnecting",
                                 "home-disconnected", "sheet-protocol", "toast-info"}) {
            const QString name = QStringLiteral("%1-%2.png").arg(home, theme);
            QVERIFY2(errorDots(name) == 0, qPrintable(name));
        }
    }
    // The themes differ.
    QVERIFY(QImage(QDir(dir).filePath("page-05-connection-hub-dark.png")).pixel(190, 200) !=
            QImage(QDir(dir).filePath("page-05-connection-hub-light.png")).pixel(190, 200));
}

// Qt's face set-up finds the program's narrowed font match before
// fontconfig's only if the program itself exports it.
void TestOrvoGuiProgram::programMatchesFontsItself()
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    OrvoTest::programPath(QStringLiteral("orvo-gui"))});
    QVERIFY(nm.waitForFinished(30000));
    QCOMPARE(nm.exitCode(), 0);
    const QList<QByteArray> symbols = nm.readAllStandardOutput().split('\n');
    QVERIFY(std::any_of(symbols.cbegin(), symbols.cend(),
                        [](const QByteArray& line) { return line.endsWith(" T FcFontMatch"); }));
}

QTEST_GUILESS_MAIN(TestOrvoGuiProgram)
#include "test-orvo-gui-program.moc"
