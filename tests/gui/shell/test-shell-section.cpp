// The shell's section on its own, with no main window: what it needs of the
// frame arrives through its context and ports, and it goes back out the same
// way (the restart, the quit flag, the Logging row's state, the save dialog).
#include "gui/base/interface-state.h"
#include "gui/base/ipc-client.h"
#include "gui/base/settings-keys.h"
#include "gui/shell/application-log.h"
#include "gui/shell/log-export.h"
#include "gui/shell/shell-section.h"
#include "gui/shell/system-service-control.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/toolkit-host.h"
#include "tests/gui/base/fake-service-control.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

class TestShellSection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void restartGoesThroughThePorts_data();
    void restartGoesThroughThePorts();
    void loggingStateGoesToThePort();
    void exportAsksThePort();

private:
    // One section on a bare window, its ports recording what they are asked.
    struct Rig
    {
        QWidget window;
        ToolkitHost toolkit;
        std::unique_ptr<BottomSheets> sheets;
        InterfaceState state;
        IpcClient ipc;
        ApplicationLog log;
        int viewsKept = 0;
        int quitMarks = 0;
        QList<bool> elevations;
        QStringList loggingStates;
        QStringList proposedPaths;
        QString saveAnswer;
        ShellSection* section = nullptr;

        Rig()
        {
            toolkit.window = &window;
            sheets = std::make_unique<BottomSheets>(toolkit);
            SectionContext context;
            context.window = &window;
            context.state = &state;
            context.ipc = &ipc;
            context.toolkit = &toolkit;
            context.sheets = sheets.get();
            context.showPage = [](OrvoUi::PageId, bool) {};
            context.goBack = [] {};
            context.currentPage = [] { return 0; };
            context.appendLog = [](const QString&) {};
            ShellSection::Ports ports;
            ports.applicationLog = &log;
            ports.markQuitting = [this] { ++quitMarks; };
            ports.keepView = [this] { ++viewsKept; };
            ports.successorArguments = [this](bool elevated) {
                elevations << elevated;
                return QStringList{QStringLiteral("--successor")};
            };
            ports.showLoggingState = [this](const QString& text) { loggingStates << text; };
            ports.askSaveFileName = [this](const QString&, const QString& proposed, const QString&) {
                proposedPaths << proposed;
                return saveAnswer;
            };
            section = new ShellSection(context, std::move(ports), &window);
        }
    };

    QTemporaryDir root;
    FakeServiceControl control;
};

void TestShellSection::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateUserFolders(root);
    OrvoTest::isolateFolders(root);
    QCoreApplication::setOrganizationName(QString::fromLatin1(OrvoSettings::kOrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(OrvoSettings::kApplicationName));
}

void TestShellSection::init()
{
    QSettings().clear();
    control = FakeServiceControl();
    setServiceControl(&control);
}

void TestShellSection::cleanup()
{
    setServiceControl(nullptr);
    QApplication::setQuitOnLastWindowClosed(true);
}

void TestShellSection::restartGoesThroughThePorts_data()
{
    QTest::addColumn<bool>("admin");
    QTest::newRow("user") << false;
    QTest::newRow("elevated") << true;
}

// A language change: the setting on disk, the view kept, the successor
// started with the ports' arguments, the quit flag set; nothing else asked.
void TestShellSection::restartGoesThroughThePorts()
{
    QFETCH(bool, admin);
    control.admin = admin;
    Rig rig;
    rig.section->pickLanguage(QStringLiteral("ru"));
    QCOMPARE(QSettings().value(QStringLiteral("lang")).toString(), QStringLiteral("ru"));
    QCOMPARE(rig.elevations, QList<bool>{admin});
    QCOMPARE(rig.viewsKept, 1);
    QCOMPARE(rig.quitMarks, 1);
    QCOMPARE(control.detached.size(), 1);
    QCOMPARE(control.detached.at(0).program, QCoreApplication::applicationFilePath());
    QCOMPARE(control.detached.at(0).args, QStringList{QStringLiteral("--successor")});
}

void TestShellSection::loggingStateGoesToThePort()
{
    Rig rig;
    rig.section->refreshLoggingPage();
    QSettings().setValue(QStringLiteral("loggingEnabled"), true);
    rig.section->refreshLoggingPage();
    QCOMPARE(rig.loggingStates, (QStringList{QStringLiteral("Disabled"), QStringLiteral("Enabled")}));
}

// The save dialog is the frame's: the section proposes the stream's file and
// writes nothing when the answer is empty.
void TestShellSection::exportAsksThePort()
{
    Rig rig;
    rig.section->logStream = QStringLiteral("app");
    rig.section->exportLog();
    QCOMPARE(rig.proposedPaths, QStringList{proposedLogPath(QStringLiteral("app"))});
    rig.saveAnswer = root.filePath(QStringLiteral("exported.log"));
    rig.section->exportLog();
    QCOMPARE(rig.proposedPaths.size(), 2);
    QVERIFY(QFile::exists(rig.saveAnswer));
}

QTEST_MAIN(TestShellSection)
#include "test-shell-section.moc"
