#include "gui/app/gallery.h"

#include "gui/app/mainwindow.h"
#include "gui/base/theme-palette.h"
#include "gui/monitoring/latency-probes.h"
#include "gui/shell/interface-startup.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <cstdio>

namespace {

void useTheme(bool light)
{
    lightTheme = light;
    activePalette = light ? &kLightPalette : &kDarkPalette;
    qApp->setStyleSheet(applicationStyleSheet(*activePalette));
}

// Writes the 37 pages of one window; returns how many failed.
int writePages(const QString& dir, const QString& theme)
{
    MainWindow window;
    window.show();
    int failed = 0;
    for (int index = 0; index < OrvoUi::kPageCount; ++index) {
        window.showPage(index, false);
        QCoreApplication::processEvents();
        window.settleNavigation();
        const QString name = QStringLiteral("page-%1-%2-%3.png")
                                 .arg(index, 2, 10, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(OrvoUi::kPages[index].name), theme);
        if (!window.grab().toImage().save(QDir(dir).filePath(name))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(QDir(dir).filePath(name)));
            ++failed;
        }
    }
    return failed;
}

} // namespace

int runGallery(const QString& dir)
{
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(dir));
        return 1;
    }
    // Pictures only: the probes send nothing and answer at once.
    LatencyProbes::setDefaultMeasures(LatencyProbes::offlineMeasures());
    const bool wasLight = lightTheme;
    int failed = 0;
    for (const bool light : {false, true}) {
        useTheme(light);
        failed += writePages(dir, light ? QStringLiteral("light") : QStringLiteral("dark"));
    }
    useTheme(wasLight);
    std::printf("%d pictures in %s\n", 2 * OrvoUi::kPageCount - failed, qPrintable(dir));
    return failed == 0 ? 0 : 1;
}
