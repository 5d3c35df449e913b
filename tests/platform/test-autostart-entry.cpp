// The autostart entry: one file for the current program, its Exec line
// quoted and escaped so that a desktop starts exactly that program.
#include "platform/autostart-entry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using OrvoPlatform::AutostartEntry;

namespace {

// A file that cannot be opened reads as empty. The launch test relies on this while it polls for a
// marker that may not exist yet.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the raw text after "Exec=" with escapes untouched, one item per line found, so a
// leftover second line would show up in a comparison.
QStringList execLines(const QString& path)
{
    QStringList lines;
    for (const QByteArray& line : readAll(path).split('\n'))
        if (line.startsWith("Exec=")) lines << QString::fromUtf8(line.mid(5));
    return lines;
}

} // namespace

class TestAutostartEntry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void execValue_data();
    void execValue();
    void onTwiceLeavesOneEntryWithTheCurrentPath();
    void offRemovesAndIsHarmlessWhenAbsent();
    void desktopStartsTheNamedProgram();

private:
    QTemporaryDir root;
};

void TestAutostartEntry::initTestCase()
{
    QVERIFY(root.isValid());
    // Must come before the first enable, since this is what keeps the entries in the temporary
    // folder and out of the user's own autostart folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath("config")));
    QCOMPARE(AutostartEntry::filePath(), root.filePath("config/autostart/orvo-gui.desktop"));
}

void TestAutostartEntry::execValue_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");

    QTest::newRow("plain") << "/usr/bin/orvo-gui"
                           << R"("/usr/bin/orvo-gui")";
    QTest::newRow("blanks") << "/opt/My Apps/orvo-gui"
                            << R"("/opt/My Apps/orvo-gui")";
    // A percent sign starts a field code in an Exec line, so a literal one is written twice.
    QTest::newRow("percent, no field code") << "/opt/100% sure/orvo-gui"
                                            << R"("/opt/100%% sure/orvo-gui")";
    // Reserved inside quotes: backslash before them, and the backslash doubled as a string value.
    QTest::newRow("quote dollar backtick") << R"(/opt/a"b$c`d/orvo-gui)"
                                           << R"("/opt/a\\"b\\$c\\`d/orvo-gui")";
    // Each round doubles the backslash, so one in the path becomes two and then four.
    QTest::newRow("backslash") << R"(/opt/a\b/orvo-gui)"
                               << R"("/opt/a\\\\b/orvo-gui")";
    // The expected text holds a backslash and the letter n, not a real line break, which would cut
    // the Exec line in two.
    QTest::newRow("line break stays on the line") << "/opt/a\nb/orvo-gui"
                                                  << R"("/opt/a\nb/orvo-gui")";
    QTest::newRow("single quote needs nothing") << "/opt/it's/orvo-gui"
                                                << R"("/opt/it's/orvo-gui")";
}

void TestAutostartEntry::execValue()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(AutostartEntry::execValue(program), exec);
}

void TestAutostartEntry::onTwiceLeavesOneEntryWithTheCurrentPath()
{
    QCOMPARE(AutostartEntry::enable("/old place/orvo-gui"), 0);
    // A different path on the second call shows that the entry is rewritten, not merely left in
    // place because it exists.
    QCOMPARE(AutostartEntry::enable("/new place/orvo-gui"), 0);
    const QString path = AutostartEntry::filePath();
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"orvo-gui.desktop"});
    QCOMPARE(execLines(path), QStringList{R"("/new place/orvo-gui")"});
    QSettings entry(path, QSettings::IniFormat);
    QCOMPARE(entry.value("Desktop Entry/Type").toString(), QStringLiteral("Application"));
    QCOMPARE(entry.value("Desktop Entry/Name").toString(), QStringLiteral("ORVO"));
}

void TestAutostartEntry::offRemovesAndIsHarmlessWhenAbsent()
{
    QCOMPARE(AutostartEntry::enable("/opt/orvo/orvo-gui"), 0);
    QCOMPARE(AutostartEntry::disable(), 0);
    QVERIFY(!QFile::exists(AutostartEntry::filePath()));
    // Switching off what is already off counts as success.
    QCOMPARE(AutostartEntry::disable(), 0);
}

// GLib's desktop-entry reader (what GNOME's session uses) launches the entry.
// It looks the program up before it expands "%%", so '%' stays out of this path.
void TestAutostartEntry::desktopStartsTheNamedProgram()
{
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty()) QSKIP("gio (libglib2.0-bin) is not installed");
    // Blanks, an apostrophe, a dollar sign and double quotes in one path: if any were escaped
    // wrongly, or $HOME were expanded, the launcher would look for another program.
    const QString dir = root.filePath(R"(My Apps/it's $HOME "quoted")");
    QVERIFY(QDir().mkpath(dir));
    // Kept outside the oddly named folder because the script puts this path in single quotes,
    // which the apostrophe there would end.
    const QString marker = root.filePath("started");
    const QString program = dir + "/orvo-gui";
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script records its argument count and its own path. The count must be 0, which shows
    // that the blanks did not split the path into arguments.
    script.write("#!/bin/sh\necho \"$# $0\" > '" + marker.toUtf8() + "'\n");
    // The script must be closed before it is launched: its text has to reach the disk, and Linux
    // refuses to execute a file that is open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(AutostartEntry::enable(program), 0);
    QCOMPARE(QProcess::execute(gio, {"launch", AutostartEntry::filePath()}), 0);
    // The launcher may return before the script has written its marker, so the content is polled
    // for up to ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(readAll(marker), "0 " + QFile::encodeName(program) + "\n", 10000);
}

QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "test-autostart-entry.moc"
