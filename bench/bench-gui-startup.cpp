// Start-up of orvo-gui: the time from exec to its first painted frame and its
// resident memory then, beside the same figures of a bare Qt Widgets window
// measured in the same run, as ratios. Both run on the platform in force
// (QT_QPA_PLATFORM; offscreen when no display is set) with private user
// folders.
//   bench-gui-startup [rounds]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Sample
{
    double ms = -1;
    long rssKiB = -1;
};

Sample runOnce(const QString& program, const QProcessEnvironment& env, const QStringList& args = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(20000))
        out += process.readAllStandardOutput();
    Sample sample;
    sample.ms = clock.nsecsElapsed() / 1e6;
    const int at = out.indexOf("rss-kib=");
    if (!out.startsWith("first-frame") || at < 0)
        sample.ms = -1;
    else
        sample.rssKiB = out.mid(at + 8).trimmed().toLong();
    if (!process.waitForFinished(5000)) process.kill();
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"config", "data", "cache", "runtime"})
        QDir().mkpath(root.filePath(folder));
    QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_CACHE_HOME", root.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    env.insert("ORVO_ALLOW_MULTI", "1");
    env.insert("ORVO_FIRST_FRAME_REPORT", "exit");
    if (!env.contains("QT_QPA_PLATFORM") && !env.contains("DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "offscreen");

    const QString ours = bin + "/orvo-gui";
    const QString bare = bin + "/bench-bare-window";
    const QStringList withText{"--label"};
    std::vector<double> oursMs, bareMs, textMs, oursRss, bareRss, textRss;
    // One warm-up run each, so the page cache treats them alike.
    runOnce(ours, env);
    runOnce(bare, env);
    runOnce(bare, env, withText);
    for (int round = 0; round < rounds; ++round) {
        const Sample o = runOnce(ours, env);
        const Sample b = runOnce(bare, env);
        const Sample l = runOnce(bare, env, withText);
        if (o.ms < 0 || b.ms < 0 || l.ms < 0) {
            std::fprintf(stderr, "a program did not report its first frame\n");
            return 1;
        }
        oursMs.push_back(o.ms);
        bareMs.push_back(b.ms);
        textMs.push_back(l.ms);
        oursRss.push_back(o.rssKiB / 1024.0);
        bareRss.push_back(b.rssKiB / 1024.0);
        textRss.push_back(l.rssKiB / 1024.0);
    }
    const double o = median(oursMs), b = median(bareMs), l = median(textMs);
    std::printf("platform: %s, %d rounds, medians\n", qPrintable(env.value("QT_QPA_PLATFORM", "default")),
                rounds);
    std::printf("exec to first frame: orvo-gui %.1f ms\n", o);
    std::printf("  bare Qt Widgets window with one label %.1f ms: ratio %.2f (aim: at most 2.00)\n", l,
                o / l);
    std::printf("  bare Qt Widgets window, empty (loads no font) %.1f ms: ratio %.2f\n", b, o / b);
    std::printf("resident memory after start: orvo-gui %.1f MiB, with one label %.1f MiB (ratio %.2f), empty "
                "%.1f MiB "
                "(ratio %.2f)\n",
                median(oursRss), median(textRss), median(oursRss) / median(textRss), median(bareRss),
                median(oursRss) / median(bareRss));
    return 0;
}
