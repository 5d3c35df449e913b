// Rows end on one right-hand axis on every page: the switches, the values, the
// trailing icons and the icons of the chevrons of the rows on a page's card end 16 px inside the
// card, whether the card scrolls or not. Measured from the widgets' geometry
// in the window, with the gallery's sample servers, news and history.
#include "gui/app/gallery-samples.h"
#include "gui/app/mainwindow.h"
#include "gui/base/page-id.h"
#include "gui/profiles/pages/server-row-delegate.h"
#include "gui/profiles/pages/servers-page.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/toggle.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/support/test-environment.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A card inside the page's card (the add page's options, the plans): its
// rows keep their own inset.
bool inNestedCard(const QWidget* widget, const QWidget* sheet)
{
    for (const QWidget* w = widget->parentWidget(); w && w != sheet; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w)) return true;
        const QString style = w->styleSheet();
        if (style.contains(QLatin1String("border-radius")) &&
            style.contains(QLatin1String("background-color")) &&
            !style.contains(QLatin1String("transparent")))
            return true;
    }
    return false;
}

// The trailing text of a row: the last widget of a row's line, a text on one line.
bool isRowValue(const QLabel* label)
{
    const QWidget* row = label->parentWidget();
    const auto* line = row ? qobject_cast<const QHBoxLayout*>(row->layout()) : nullptr;
    // A label the row stretches is the row's text, not a value beside it.
    return line && line->count() > 1 && line->itemAt(line->count() - 1)->widget() == label &&
           !label->wordWrap() && !label->text().trimmed().isEmpty() &&
           label->width() <= label->sizeHint().width() + 2;
}

// The trailing icon of a row: the last widget of a row's line, a small picture.
bool isRowIcon(const QLabel* label)
{
    const QWidget* row = label->parentWidget();
    const auto* line = row ? qobject_cast<const QHBoxLayout*>(row->layout()) : nullptr;
    return line && line->count() > 1 && line->itemAt(line->count() - 1)->widget() == label &&
           !label->pixmap().isNull() && label->width() <= 48;
}

// Where the visible control ends, in window coordinates; -1 for no control.
int controlRight(const QWidget* widget, const QWidget* window, QString* what)
{
    const int right = widget->mapTo(window, QPoint(widget->width() - 1, 0)).x();
    if (qobject_cast<const Toggle*>(widget)) {
        *what = QStringLiteral("switch");
        return right;
    }
    const auto* label = qobject_cast<const QLabel*>(widget);
    if (!label) return -1;
    if (label->objectName() == QLatin1String("chevronSlot")) {
        *what = QStringLiteral("chevron");
        return right - chevronInset(label);
    }
    if (isRowIcon(label)) {
        *what = QStringLiteral("icon");
        // A picture centred in a wider slot ends where the picture ends.
        const int picture = qRound(label->pixmap().width() / label->pixmap().devicePixelRatio());
        const bool centred = (label->alignment() & Qt::AlignHCenter) && !label->hasScaledContents();
        return centred ? right - (label->width() - picture) / 2 : right;
    }
    if (!isRowValue(label)) return -1;
    *what = QStringLiteral("value \"%1\"").arg(label->text());
    if (label->alignment() & Qt::AlignRight) return right;
    const int left = widget->mapTo(window, QPoint(0, 0)).x();
    return left + QFontMetrics(label->font()).horizontalAdvance(label->text()) - 1;
}

} // namespace

class TestRowEdges : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void oneAxisOnEveryPage();

private:
    QTemporaryDir root;
};

void TestRowEdges::initTestCase()
{
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
    OrvoTest::isolateFolders(root);
    WindowFixture::reset();
    QString error;
    QVERIFY2(GallerySamples::seed(&error), qPrintable(error));
}

void TestRowEdges::oneAxisOnEveryPage()
{
    MainWindow window;
    QVERIFY(WindowFixture::show(&window));
    QStringList off;
    int measured = 0;
    int paintedRows = 0;
    for (int index = 0; index < OrvoUi::kPageCount; ++index) {
        window.showPage(index, false);
        QCoreApplication::processEvents();
        window.settleNavigation();
        QWidget* page = window.pages->currentWidget();
        const LuxSheet* sheet = nullptr;
        for (const LuxSheet* s : page->findChildren<LuxSheet*>())
            if (s->isVisible()) {
                sheet = s;
                break;
            }
        if (!sheet) continue;
        const int axis = sheet->mapTo(&window, QPoint(sheet->width() - 1, 0)).x() - 16;
        // The servers page paints its rows: the chevron's place comes from its delegate.
        auto* servers = qobject_cast<ServersPage*>(page);
        if (!servers) servers = page->findChild<ServersPage*>();
        if (servers) {
            QListView* list = servers->listView();
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QRect rect =
                    ServerRowDelegate::chevronRect(list->visualRect(list->model()->index(row, 0)));
                const int right = list->viewport()->mapTo(&window, QPoint(rect.right(), 0)).x();
                ++paintedRows;
                if (right != axis)
                    off << QStringLiteral("servers: row %1's chevron ends at %2, the axis is %3")
                               .arg(row)
                               .arg(right)
                               .arg(axis);
            }
        }
        for (const QWidget* widget : page->findChildren<QWidget*>()) {
            if (!widget->isVisible() || !sheet->isAncestorOf(widget) || inNestedCard(widget, sheet)) continue;
            QString what;
            const int right = controlRight(widget, &window, &what);
            if (right < 0) continue;
            ++measured;
            // A text's last glyph may end a pixel short of its advance.
            if (right != axis && !(what.startsWith(QLatin1String("value")) && right == axis - 1))
                off << QStringLiteral("%1: %2 ends at %3, the axis is %4")
                           .arg(QString::fromLatin1(OrvoUi::kPages[index].name), what)
                           .arg(right)
                           .arg(axis);
        }
    }
    off.removeDuplicates();
    for (const QString& line : off)
        qWarning("%s", qPrintable(line));
    QVERIFY(paintedRows >= 5);
    QVERIFY2(measured > 40, qPrintable(QString::number(measured)));
    QVERIFY2(off.isEmpty(), qPrintable(QStringLiteral("%1 controls off the axis").arg(off.size())));
}

QTEST_MAIN(TestRowEdges)
#include "test-row-edges.moc"
