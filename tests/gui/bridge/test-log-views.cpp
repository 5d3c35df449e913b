// The log views on files of their own: sizes in both languages and for
// missing files, the text from a line start past 512 KiB, the tail followed
// line by line with its position (partial lines wait, a cleared file resets,
// the service log has no tail), and copying (nothing said for nothing copied).
#include "gui/base/text-translation.h"
#include "gui/bridge/log-views.h"
#include "gui/shell/log-viewer-model.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

void write(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    QVERIFY(file.open(mode));
    QCOMPARE(file.write(bytes), bytes.size());
}

void append(const QString& path, const QByteArray& bytes)
{
    write(path, bytes, QIODevice::Append);
}

QJsonObject parsed(const QString& json)
{
    if (json.contains('\n') || json.contains("\": ")) return {};
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

} // namespace

class TestLogViews : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString appPath, tunnelPath;
    QStringList toasts;
    std::unique_ptr<LogViews> views;

    QJsonObject tail(const QString& stream, double pos) { return parsed(views->logTail(stream, pos)); }

private slots:
    void init();
    void cleanup() { uiRussian = 0; }
    void sizes_data();
    void sizes();
    void textFromALineStart();
    void tailFollowsWholeLines();
    void tailOfTheServiceLog();
    void copy();
};

void TestLogViews::init()
{
    appPath = dir.filePath("orvo-gui.log");
    tunnelPath = dir.filePath("tunnel-daemon.log");
    QFile::remove(appPath);
    QFile::remove(tunnelPath);
    toasts.clear();
    views = std::make_unique<LogViews>(appPath, tunnelPath,
                                       [this](const QString& text, int ms, bool error, bool accent) {
                                           QCOMPARE(ms, 4000);
                                           QVERIFY(!error && accent);
                                           toasts << text;
                                       });
}

void TestLogViews::sizes_data()
{
    QTest::addColumn<int>("appBytes"); // -1: no file
    QTest::addColumn<int>("tunnelBytes");
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("tunnel");
    QTest::newRow("both missing") << -1 << -1 << false << "0 B"
                                  << "0 B";
    QTest::newRow("both missing, Russian") << -1 << -1 << true << "0 Б"
                                           << "0 Б";
    QTest::newRow("bytes and KiB") << 1023 << 2560 << false << "1,023 B"
                                   << "3 KB";
    QTest::newRow("MiB") << (3 << 19) << 0 << false << "1.5 MB"
                         << "0 B";
    QTest::newRow("MiB, Russian") << (3 << 19) << 1536 << true << "1,5 МБ"
                                  << "2 КБ";
}

void TestLogViews::sizes()
{
    QFETCH(int, appBytes);
    QFETCH(int, tunnelBytes);
    QFETCH(bool, russian);
    QFETCH(QString, app);
    QFETCH(QString, tunnel);
    uiRussian = russian ? 1 : 0;
    if (appBytes >= 0) write(appPath, QByteArray(appBytes, 'a'));
    if (tunnelBytes >= 0) write(tunnelPath, QByteArray(tunnelBytes, 't'));
    const QJsonObject view = parsed(views->logSizes());
    QCOMPARE(view.keys(), (QStringList{"app", "appRaw", "tunRaw", "tunnel"}));
    QCOMPARE(view["app"].toString(), app);
    QCOMPARE(view["tunnel"].toString(), tunnel);
    QVERIFY(view["appRaw"].isDouble() && view["tunRaw"].isDouble());
    QCOMPARE(view["appRaw"].toDouble(), double(qMax(appBytes, 0)));
    QCOMPARE(view["tunRaw"].toDouble(), double(qMax(tunnelBytes, 0)));
    QCOMPARE(views->logPos(), double(qMax(appBytes, 0)));
}

void TestLogViews::textFromALineStart()
{
    QCOMPARE(views->logText("app"), QString());
    write(tunnelPath, "first\nsecond\n");
    QCOMPARE(views->logText("tunnel"), "first\nsecond\n");
    QCOMPARE(views->logText("Tunnel"), QString()); // names are exact: that is the app log
    // Past 512 KiB the text starts after the first line feed of the last 512 KiB.
    const qint64 limit = LogViewerModel::kTailBytes;
    QByteArray big = "cut line\n" + QByteArray(limit - 6, 'x') + "\nkept\n";
    write(appPath, big);
    const QString text = views->logText("app");
    QVERIFY(text.startsWith("xxx"));
    QVERIFY(text.endsWith("\nkept\n"));
    QCOMPARE(text.size(), limit - 6 + 6);
}

void TestLogViews::tailFollowsWholeLines()
{
    write(appPath, "10:00 start\n");
    const double start = views->logPos();
    QCOMPARE(start, 12.0);
    // Nothing new.
    QCOMPARE(tail("app", start), (QJsonObject{{"pos", 12}, {"delta", ""}}));
    // Two lines and half of a third: only the whole ones, the position after them.
    append(appPath, "10:01 one\n10:02 two\n10:03 th");
    QJsonObject step = tail("app", start);
    QCOMPARE(step, (QJsonObject{{"pos", 32}, {"delta", "10:01 one\n10:02 two"}}));
    // No line feed yet: the old position.
    QCOMPARE(tail("app", 32), (QJsonObject{{"pos", 32}, {"delta", ""}}));
    append(appPath, "ree\n");
    QCOMPARE(tail("app", 32.9), (QJsonObject{{"pos", 44}, {"delta", "10:03 three"}}));
    // Cleared: reset, from the new size.
    write(appPath, "");
    QCOMPARE(tail("app", 44), (QJsonObject{{"pos", 0}, {"delta", ""}, {"reset", true}}));
    append(appPath, "10:05 again\n");
    QCOMPARE(tail("app", 0), (QJsonObject{{"pos", 12}, {"delta", "10:05 again"}}));
    // A missing file is empty; a position that is no number reads nothing.
    QFile::remove(appPath);
    QCOMPARE(tail("app", 12), (QJsonObject{{"pos", 0}, {"delta", ""}, {"reset", true}}));
    write(appPath, "x\n");
    QCOMPARE(tail("app", qQNaN())["delta"].toString(), QString());
}

void TestLogViews::tailOfTheServiceLog()
{
    write(tunnelPath, "line\n");
    write(appPath, "");
    for (const double pos : {0.0, 3.5, 1e12})
        QCOMPARE(tail("tunnel", pos), (QJsonObject{{"pos", pos}, {"delta", ""}}));
}

void TestLogViews::copy()
{
    QGuiApplication::clipboard()->setText("before");
    views->copy("app");
    QCOMPARE(QGuiApplication::clipboard()->text(), "before");
    QVERIFY(toasts.isEmpty());
    write(tunnelPath, "tunnel line\n");
    views->copy("tunnel");
    QCOMPARE(QGuiApplication::clipboard()->text(), "tunnel line\n");
    QCOMPARE(toasts, QStringList{"Copied"});
}

QTEST_MAIN(TestLogViews)
#include "test-log-views.moc"
