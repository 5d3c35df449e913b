// The light theme reads: on every page of the window, each visible text stands
// at least 4.5:1 against what lies behind it, and each icon 3:1 (WCAG 2.1,
// https://www.w3.org/TR/WCAG21/#contrast-minimum). Measured from the window's
// own picture: behind a widget is its most common colour, the text or icon is
// its pixel that stands out most from that. Disabled controls are exempt, as
// WCAG exempts inactive components, and so is what fades under a scroll cue.
#include "gui/app/mainwindow.h"
#include "gui/base/page-id.h"
#include "gui/base/theme-palette.h"
#include "gui/shell/interface-startup.h"
#include "gui/widgets/scroll-edge-cue.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/support/test-environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb rgb)
{
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Sample
{
    QRgb back = 0;
    QRgb front = 0;
    double ratio = 21;
};

// The commonest colour of the area and the one that stands out most from it.
Sample measure(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    Sample s;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            s.back = it.key();
        }
    s.ratio = 1;
    s.front = s.back;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double r = contrast(s.back, it.key());
        if (r > s.ratio) {
            s.ratio = r;
            s.front = it.key();
        }
    }
    return s;
}

// The start-up fade of the home page's plate and orb has run its course.
bool fadesSettled(const QWidget* window)
{
    for (const auto* effect : window->findChildren<QGraphicsOpacityEffect*>())
        if (effect->opacity() == 0) return false;
    for (const auto* animation : window->findChildren<QPropertyAnimation*>())
        if (qobject_cast<QGraphicsOpacityEffect*>(animation->targetObject())) return false;
    return true;
}

enum class Kind
{
    None,
    Text,
    Icon
};

Kind kindOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (!label->text().trimmed().isEmpty()) return Kind::Text;
        if (!label->pixmap().isNull()) return Kind::Icon;
        return Kind::None;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (!button->text().trimmed().isEmpty()) return Kind::Text;
        if (!button->icon().isNull()) return Kind::Icon;
    }
    return Kind::None;
}

QString describe(const QWidget* widget)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
    const QWidget* parent = widget->parentWidget();
    return QStringLiteral("%1 \"%2\" (%3) in %4")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text.left(40).simplified(),
             widget->objectName(),
             parent ? QString::fromLatin1(parent->metaObject()->className()) + QLatin1Char('#') +
                          parent->objectName()
                    : QString());
}

// Content reaching under a scroll cue is on its way out of view: it fades by
// design and reads once scrolled to.
bool underScrollCue(const QWidget& window, const QRect& area)
{
    for (const ScrollEdgeCue* cue : window.findChildren<ScrollEdgeCue*>()) {
        if (cue->isVisible() && QRect(cue->mapTo(&window, QPoint(0, 0)), cue->size()).intersects(area))
            return true;
    }
    return false;
}

QString hex(QRgb rgb)
{
    return QColor(rgb).name();
}

} // namespace

class TestLightContrast : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyPageReads();

private:
    QTemporaryDir root;
};

void TestLightContrast::initTestCase()
{
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
    OrvoTest::isolateFolders(root);
    WindowFixture::reset();
    QSettings().setValue(QStringLiteral("theme"), QStringLiteral("light"));
    lightTheme = true;
    activePalette = &kLightPalette;
    qApp->setStyleSheet(applicationStyleSheet(kLightPalette));
}

void TestLightContrast::cleanupTestCase()
{
    WindowFixture::restoreDarkTheme();
}

void TestLightContrast::everyPageReads()
{
    MainWindow window;
    QVERIFY(WindowFixture::show(&window));
    QTRY_VERIFY_WITH_TIMEOUT(fadesSettled(&window), 5000);
    QStringList failures;
    int measured = 0;
    for (int index = 0; index < OrvoUi::kPageCount; ++index) {
        window.showPage(index, false);
        QCoreApplication::processEvents();
        window.settleNavigation();
        const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString page = QString::fromLatin1(OrvoUi::kPages[index].name);
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            const Kind kind = kindOf(widget);
            // Text in the disabled colour belongs to a row that is inactive by design.
            if (kind == Kind::Text &&
                widget->styleSheet().contains(QLatin1String(kLightPalette.textDisabled), Qt::CaseInsensitive))
                continue;
            if (kind == Kind::None || !widget->isVisible() || !widget->isEnabled()) continue;
            const QRect area = QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size())
                                   .intersected(widget->visibleRegion().boundingRect().translated(
                                       widget->mapTo(&window, QPoint(0, 0))))
                                   .intersected(image.rect());
            if (area.width() < 4 || area.height() < 4 || underScrollCue(window, area)) continue;
            const Sample s = measure(image, area);
            const double need = kind == Kind::Text ? 4.5 : 3.0;
            ++measured;
            if (s.ratio + 0.005 < need)
                failures << QStringLiteral("%1: %2 %3 on %4 = %5:1")
                                .arg(page, describe(widget), hex(s.front), hex(s.back))
                                .arg(s.ratio, 0, 'f', 2);
        }
    }
    failures.removeDuplicates();
    QVERIFY(measured > 200);
    for (const QString& failure : failures)
        qWarning("%s", qPrintable(failure));
    QVERIFY2(failures.isEmpty(),
             qPrintable(QStringLiteral("%1 texts or icons too faint").arg(failures.size())));
}

QTEST_MAIN(TestLightContrast)
#include "test-light-contrast.moc"
