// The OWG server's source as the install script carries it: taken from the
// generated orvo-install.sh alone, written by its write_owg_source function
// into a temporary folder, built there with make and the system compiler,
// and run; and checked to compile for other machines than this one.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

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
    void compilesForOtherMachines_data();
    void compilesForOtherMachines();

private:
    QTemporaryDir dir;
    QList<QByteArray> sources;
};

void TestOwgCarriedSource::buildsFromTheInstallScriptAlone()
{
    QFile script(QStringLiteral(ORVO_BIN_DIR "/orvo-install.sh"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QByteArray fn = functionText(script.readAll());
    QVERIFY2(!fn.isEmpty(), "no write_owg_source in orvo-install.sh");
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
    sources = list.readAll().split('\n');
    sources.removeAll({});
    QVERIFY(sources.size() > 20);
    const QString root = QStringLiteral(ORVO_TEST_DATA_DIR "/../..");
    for (const QByteArray& s : sources) {
        QFile a(src + "/" + s), b(root + "/" + s);
        QVERIFY2(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly), s.constData());
        QVERIFY2(a.readAll() == b.readAll(), s.constData());
    }

    QVERIFY2(run("make", {"-C", src, "-j4"}, dir.path(), &out) == 0, out.constData());
    QVERIFY(QFile::exists(src + "/orvo-owg-server"));
    QCOMPARE(run(src + "/orvo-owg-server", {"--version"}, dir.path(), &out), 0);
    QVERIFY2(out.startsWith("orvo-owg-server "), out.constData());
}

void TestOwgCarriedSource::compilesForOtherMachines_data()
{
    QTest::addColumn<QString>("triple");
    QTest::newRow("arm64") << "aarch64-linux-gnu";
    QTest::newRow("riscv64") << "riscv64-linux-gnu";
}

// A user's server need not be x86: every carried file must compile for other
// 64-bit little-endian machines. Without their C libraries at hand, clang
// checks the syntax against this machine's headers, with the two x86-only
// switches of glibc's headers (word size, stubs) stood in for.
void TestOwgCarriedSource::compilesForOtherMachines()
{
    QFETCH(QString, triple);
    const QString clang = QStandardPaths::findExecutable("clang++");
    if (clang.isEmpty()) QSKIP("needs clang++");
    if (sources.isEmpty()) QSKIP("the carried source did not build");
    QTemporaryDir stand;
    QDir().mkpath(stand.filePath("gnu"));
    QDir().mkpath(stand.filePath("bits"));
    QFile stubs(stand.filePath("gnu/stubs-32.h")), word(stand.filePath("bits/wordsize.h"));
    QVERIFY(stubs.open(QIODevice::WriteOnly) && word.open(QIODevice::WriteOnly));
    word.write(
        "#define __WORDSIZE 64\n#define __WORDSIZE_TIME64_COMPAT32 1\n#define __SYSCALL_WORDSIZE 64\n");
    word.close();
    const QString src = dir.filePath("src/owg-server");
    const QStringList common{"--target=" + triple,
                             "-std=c++20",
                             "-fsyntax-only",
                             "-nostdinc++",
                             "-isystem",
                             stand.path(),
                             "-isystem",
                             "/usr/include/c++/12",
                             "-isystem",
                             "/usr/include/x86_64-linux-gnu/c++/12",
                             "-isystem",
                             "/usr/include/x86_64-linux-gnu",
                             "-I",
                             src};
    // Four compilers at a time, as the shared machine allows.
    QList<QByteArray> pending = sources;
    while (!pending.isEmpty()) {
        std::vector<std::unique_ptr<QProcess>> batch;
        QList<QByteArray> names;
        while (batch.size() < 4 && !pending.isEmpty()) {
            names << pending.takeFirst();
            batch.push_back(std::make_unique<QProcess>());
            batch.back()->setProcessChannelMode(QProcess::MergedChannels);
            batch.back()->start(clang, common + QStringList{src + "/" + names.last()});
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            QVERIFY(batch[i]->waitForFinished(120000));
            QVERIFY2(batch[i]->exitCode() == 0, (names[int(i)] + ": " + batch[i]->readAll()).constData());
        }
    }
}

QTEST_GUILESS_MAIN(TestOwgCarriedSource)
#include "test-owg-carried-source.moc"
