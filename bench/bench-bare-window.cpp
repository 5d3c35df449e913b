// The reference for the start-up benchmark: the least Qt Widgets program
// with a window of orvo-gui's size, reporting its first frame the same way.
// With --label it shows one line of text, so it loads fonts as every real
// window must; without, it paints an empty window.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

class FirstFrame : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            QTimer::singleShot(0, [] {
                std::printf("first-frame rss-kib=%ld\n", residentKiB());
                std::fflush(stdout);
                // For the idle figure the window stays until it is ended.
                if (!qEnvironmentVariableIsSet("BENCH_BARE_STAY")) QCoreApplication::exit(0);
            });
        }
        return false;
    }
    bool seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(380, 760);
    if (app.arguments().contains(QStringLiteral("--label")))
        (new QVBoxLayout(&window))
            ->addWidget(new QLabel(QStringLiteral("ORVO"), &window), 0, Qt::AlignCenter);
    FirstFrame probe;
    window.installEventFilter(&probe);
    window.show();
    return app.exec();
}
