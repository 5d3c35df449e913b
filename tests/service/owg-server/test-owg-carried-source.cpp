// The OWG server's source as the install script carries it: taken from the
// generated orvo-install.sh alone, written by its write_owg_source function
// into a temporary folder, built there with make and the system compiler,
// and run.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The function's text: from its first line to the closing brace that stands
// outside every here-document.
QByteArray functionText(const QByteArray& script)
{
    const QList<QByteArray> lines = script.split('\n');
    QByteArray out, heredocEnd;
    bool inside = false;
    for (const QByteArray& line : lines) {
        if (!inside && line != "write_owg_source() {") continue;
        inside = true;
        out += line + '\n';
        if (!heredocEnd.isEmpty()) {
            if (line == heredocEnd) heredocEnd.clear();
            continue;
        }
        const int at = line.indexOf("<<'");
        if (at >= 0)
            heredocEnd = line.mid(at + 3, line.size() - at - 4);
        else if (line == "}")
            return out;
    }
    return {};
}

int run(const QString& program, const QStringList& args, const QString& dir, QByteArray* output)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(280000)) return -1;
    *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class TestOwgCarriedSource : public QObject
{
    Q_OBJECT
private slots:
    void buildsFromTheInstallScriptAlone();
};

void TestOwgCarriedSource::buildsFromTheInstallScriptAlone()
{
    QFile script(QStringLiteral(ORVO_BIN_DIR "/orvo-install.sh"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QByteArray fn = functionText(script.readAll());
    QVERIFY2(!fn.isEmpty(), "no write_owg_source in orvo-install.sh");
    QTemporaryDir dir;
    QFile f(dir.filePath("fn.sh"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(fn);
    f.close();
    QByteArray out;
    QCOMPARE(run("bash", {"-c", ". ./fn.sh && write_owg_source \"$PWD/src/owg-server\""}, dir.path(), &out),
             0);
    const QString src = dir.filePath("src/owg-server");

    // Every carried file is the tree's own, byte for byte.
    QFile list(src + "/sources.txt");
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QList<QByteArray> sources = list.readAll().split('\n');
    QVERIFY(sources.size() > 20);
    const QString root = QStringLiteral(ORVO_TEST_DATA_DIR "/../..");
    for (const QByteArray& s : sources) {
        if (s.isEmpty()) continue;
        QFile a(src + "/" + s), b(root + "/" + s);
        QVERIFY2(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly), s.constData());
        QVERIFY2(a.readAll() == b.readAll(), s.constData());
    }

    QVERIFY2(run("make", {"-C", src, "-j4"}, dir.path(), &out) == 0, out.constData());
    QVERIFY(QFile::exists(src + "/orvo-owg-server"));
    QCOMPARE(run(src + "/orvo-owg-server", {"--version"}, dir.path(), &out), 0);
    QVERIFY2(out.startsWith("orvo-owg-server "), out.constData());
}

QTEST_GUILESS_MAIN(TestOwgCarriedSource)
#include "test-owg-carried-source.moc"
