// The toolkit inside the real window: rows, sheets and toasts through the
// window's forwards and its one event filter (clicks, veils, the sheet drag),
// resizes, and screenshots of a sub-page and of every sheet in both themes.
#include "gui/app/mainwindow.h"
#include "gui/base/theme-engine.h"
#include "gui/settings/settings-section.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/interface-startup.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/circle-button.h"
#include "gui/widgets/dim-frame.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/ready-sheets.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/sheet-card.h"
#include "gui/widgets/toasts.h"
#include "gui/widgets/toggle.h"
#include "gui/widgets/toolkit-log.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/gui/support/window-probes.h"
#include "widget-test-support.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using WindowFixture::send;

using WindowProbes::click;
using WindowProbes::finishAnimations;
using WindowProbes::toastCards;

namespace {

const QString kShots = QStringLiteral(ORVO_SCREENSHOT_DIR);

const char kRemovalQuestion[] =
    "Do you want to remove the server from application? All installed ORVO services "
    "will still remain on the server.";
// The blank line in the text takes up height too, which the label must have room for in the toast
// tests.
const char kVpnWarning[] =
    "Another VPN tunnel is already active. Two VPN tunnels with a default route at the "
    "same time break the network.\n\nDisconnect the other VPN first. Connect anyway?";

// The chevron's veil as the window's filter sets it.
QString veil(int alpha)
{
    // The tests compare whole style sheets, so this text has to match the filter's character for
    // character, spacing included. Only the alpha changes: 20 for hover, 26 for a press, 0 at
    // rest.
    return themed(QStringLiteral("QLabel#chevronSlot{background-color:rgba(250, 250, 250, %1);border:none;"
                                 "border-radius:12px;}")
                      .arg(alpha));
}

// Runs every slide, fade and spring below `root` to its end.
// A drag on one widget: press at (10, 10), then moves and the release
// relative to it, in global coordinates fixed at the press.
struct Gesture
{
    // Creating the object already sends the press, and nothing releases it on destruction, so a
    // test has to call release itself. The global start is worked out before the press and kept,
    // because the widget moves along with the sheet during the drag.
    explicit Gesture(QWidget* widget) : w(widget), start(widget->mapToGlobal(QPoint(10, 10)))
    {
        send(w, QEvent::MouseButtonPress, QPoint(10, 10), start);
    }
    // The offset counts from the press and not from the last move: 40 followed by 60 ends 60 px
    // down, not 100.
    void moveTo(int dy) { send(w, QEvent::MouseMove, QPoint(10, 10), start + QPoint(0, dy)); }
    void release(int dy) { send(w, QEvent::MouseButtonRelease, QPoint(10, 10), start + QPoint(0, dy)); }
    // Not owned. The release may close the sheet this widget belongs to, so do not rely on it
    // afterwards.
    QWidget* w;
    QPoint start;
};

} // namespace

class TestMainWindowWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowVeilsThroughTheFilter();
    void dropdownShowsItsPress();
    void deadRelayoutsArePruned();
    void toastsAreCentredAndNeverCut_data();
    void toastsAreCentredAndNeverCut();
    void questionRowsAnswerByMouse();
    void radioRowInsideTheSheetPicks();
    void sheetDrag_data();
    void sheetDrag();
    void dimTapCloses();
    void sheetRedocksOnResize();
    void protoSheetLogsOnlyChanges();
    void infoSheetCopiesTheBuildTag();
    void connectCircleDimsWhileOpen();
    void screenshots();

private:
    void newWindow();
    QWidget* demoSubPage(); // returns the dropdown row, held pressed
    void shoot(const QString& name);

    // Handed to the fixture before any window exists. Being the first member it is destroyed last,
    // after the window.
    QTemporaryDir root;
    // Built anew for each test and each data row, and null between them.
    std::unique_ptr<MainWindow> window;
    // Lines from the toolkit's log sink. init empties the list before it builds the window, so a
    // test that compares the whole list also requires that building and showing the window log
    // nothing.
    QStringList toolkitLines;
};

void TestMainWindowWidgets::initTestCase()
{
    // Runs once, ahead of the first window: the folder must be usable before the fixture gets it,
    // and the screenshot folder must exist because saving an image does not create it.
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
    setToolkitLogSink([this](const QString& line) { toolkitLines << line; });
    QVERIFY(QDir().mkpath(kShots));
}

void TestMainWindowWidgets::init()
{
    WindowFixture::reset();
    toolkitLines.clear();
    newWindow();
}

void TestMainWindowWidgets::newWindow()
{
    // The old window goes first. Assigning the new one directly would build it while the old one
    // was still alive.
    window.reset();
    // Written before the constructor runs, so that the new window finds the value in place from
    // the start.
    QSettings().setValue(QStringLiteral("simpleMode"), false);
    window = std::make_unique<MainWindow>();
    QVERIFY(WindowFixture::show(window.get()));
}

void TestMainWindowWidgets::cleanup()
{
    // The window is destroyed before the theme and the style sheet go back, so no live window is
    // restyled. The two are separate global states, and the screenshots change both, so both need
    // resetting.
    window.reset();
    WidgetTest::setTheme(false);
    qApp->setStyleSheet(applicationStyleSheet(kDarkPalette));
}

void TestMainWindowWidgets::rowVeilsThroughTheFilter()
{
    int clicks = 0;
    // The row is built without a place in the window; the lines below give it a parent, a position
    // and visibility by hand.
    QFrame* row = ::makeRow(
        window->toolkit, QPixmap(), QStringLiteral("DNS"), QString(), chevronSlot(), [&clicks] { ++clicks; },
        tc(QColor(250, 250, 250)));
    row->setParent(window.get());
    row->setGeometry(0, 100, 380, 56);
    row->show();
    // Found by its object name, the same name the veil's style rule selects.
    QLabel* chevron = row->findChild<QLabel*>(QStringLiteral("chevronSlot"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(row, &enter);
    // The event went to the row, but the change shows on the label inside it.
    QCOMPARE(chevron->styleSheet(), veil(20));
    const QPoint at(20, 20);
    send(row, QEvent::MouseButtonPress, at, row->mapToGlobal(at));
    QCOMPARE(chevron->styleSheet(), veil(26));
    send(row, QEvent::MouseButtonRelease, at, row->mapToGlobal(at));
    QCOMPARE(clicks, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    // At rest the veil is still there with alpha 0, not an empty style sheet.
    QCOMPARE(chevron->styleSheet(), veil(0));
}

void TestMainWindowWidgets::dropdownShowsItsPress()
{
    int clicks = 0;
    // Filled in by the call below, which hands back the label that shows the chosen value.
    ElideLabel* value = nullptr;
    QFrame* row =
        ::makeDropdownRow(window->toolkit, QStringLiteral("Server"), &value, [&clicks] { ++clicks; });
    // On a page card, as the scaffold puts it.
    auto* card = new LuxSheet(window.get());
    card->setGeometry(0, 100, 380, 80);
    row->setParent(card);
    row->setGeometry(10, 10, 360, 60);
    card->show();
    const QPoint at(20, 20);
    // 5 px from the left edge at half height there is only background, so the text does not
    // disturb the colour.
    COMPARE_COLOUR(row->grab().toImage().pixelColor(5, 30), paletteColor(kBgSurface), 2);
    send(row, QEvent::MouseButtonPress, at, row->mapToGlobal(at));
    QCOMPARE(row->property("pressed").toBool(), true);
    // A changed property does not by itself make Qt apply a style sheet again, so the painted
    // colour is checked as well as the property.
    COMPARE_COLOUR(row->grab().toImage().pixelColor(5, 30), QColor(activePalette->bgDdPress), 2);
    send(row, QEvent::MouseButtonRelease, at, row->mapToGlobal(at));
    QCOMPARE(row->property("pressed").toBool(), false);
    QCOMPARE(clicks, 1);
    // A long dash stands in for the value until one is set.
    QCOMPARE(value->fullText(), QStringLiteral("—"));
}

void TestMainWindowWidgets::deadRelayoutsArePruned()
{
    QList<QFrame*> rows;
    // Each row adds an entry to the window's list of resize hooks. The rows have no parent in the
    // window, so the test deletes them itself.
    for (int i = 0; i < 520; ++i)
        rows << ::makeRow(window->toolkit, QPixmap(), QString::number(i), QString(), nullptr, nullptr,
                          QColor(Qt::white));
    // Taken as a base because rows of the window itself may have entries too; the checks below
    // only use the difference.
    const qsizetype before = window->rows.resizeHooks.size();
    for (int i = 0; i < 300; ++i)
        delete rows.at(i);
    QFrame* next =
        ::makeRow(window->toolkit, QPixmap(), QStringLiteral("next"), QString(), nullptr, nullptr, Qt::white);
    // Making one more row drops the 300 dead entries and adds its own: from 520 entries, 221 would
    // be left.
    QCOMPARE(window->rows.resizeHooks.size(), before - 300 + 1);
    // The new entry is at the end, so pruning has not taken it for a dead one.
    QCOMPARE(window->rows.resizeHooks.last().frame.data(), next);
    delete next;
    // The first 300 pointers already dangle, so only the 220 from index 300 on are deleted.
    qDeleteAll(rows.mid(300));
}

void TestMainWindowWidgets::toastsAreCentredAndNeverCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("question");
    QTest::newRow("short note") << QStringLiteral("Copied") << false;
    QTest::newRow("removal question") << QString::fromLatin1(kRemovalQuestion) << true;
    QTest::newRow("VPN warning") << QString::fromLatin1(kVpnWarning) << true;
    QTest::newRow("long error") << QString::fromLatin1(kVpnWarning) << false;
}

void TestMainWindowWidgets::toastsAreCentredAndNeverCut()
{
    QFETCH(QString, text);
    QFETCH(bool, question);
    // A question stays up for 30 s here, far longer than the checks take, and has no callbacks as
    // nobody answers it.
    if (question)
        ::showQuestion(window->toolkit, text, 30000, nullptr, nullptr);
    else
        ::showToast(window->toolkit, text, 4000, true, false);
    const QList<QFrame*> cards = toastCards(window.get());
    QCOMPARE(cards.size(), 1);
    QFrame* card = cards.first();
    // The window is 380 wide and the card keeps 16 px free on each side: 380 - 32 = 348.
    QCOMPARE(card->width(), 348);
    QCOMPARE(card->x(), 16);
    // Centred in a height of 760: a card 100 px high would sit at y 330.
    QCOMPARE(card->y(), (760 - card->height()) / 2);
    // A plain toast lets clicks through to the page under it, while a question has to receive
    // them.
    QCOMPARE(card->testAttribute(Qt::WA_TransparentForMouseEvents), !question);
    QCoreApplication::processEvents(); // the card's layout places the label
    QLabel* label = nullptr;
    // The card may hold other labels, such as those of the answer rows, so the message is picked
    // out by its text.
    for (QLabel* candidate : card->findChildren<QLabel*>()) {
        if (candidate->text() == text) label = candidate;
    }
    QVERIFY(label);
    // heightForWidth gives the height the wrapped text needs at the label's actual width. Anything
    // less would cut off lines.
    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
             qPrintable(
                 QStringLiteral("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
    // A label's geometry is relative to its parent, so the parent's position is added to reach
    // card coordinates. That holds for a parent placed directly in the card.
    QVERIFY(card->rect().contains(label->geometry().translated(label->parentWidget()->pos())));
}

void TestMainWindowWidgets::questionRowsAnswerByMouse()
{
    int yes = 0;
    int no = 0;
    ::showQuestion(
        window->toolkit, QStringLiteral("Reset?"), 80, [&yes] { ++yes; }, [&no] { ++no; });
    QFrame* card = toastCards(window.get()).first();
    // Turns null once the card is destroyed, which the plain pointer could not show.
    QPointer<QFrame> guard(card);
    QList<QFrame*> rows;
    for (QFrame* frame : card->findChildren<QFrame*>()) {
        // The answer rows have nothing else to tell them by here, so they are recognised by their
        // minimum height of 56. Changing that height in the toolkit breaks this search.
        if (frame->minimumHeight() == 56) rows << frame;
    }
    QCOMPARE(rows.size(), 2);
    click(rows.at(1)); // No
    QCOMPARE(no, 1);
    // The card is not required to be gone straight after the click, so this waits for it with the
    // event loop running.
    QTRY_VERIFY(guard.isNull());
    // The time-out went with the card.
    QTest::qWait(120);
    QCOMPARE(no, 1);
    QCOMPARE(yes, 0);
}

void TestMainWindowWidgets::radioRowInsideTheSheetPicks()
{
    QList<int> picks;
    ::openRadioSheet(*window->sheets, QStringLiteral("Protocol"),
                     {QStringLiteral("OWG"), QStringLiteral("WireGuard")}, 0, 0.5,
                     [&picks](int i) { picks << i; });
    SheetCard* card = window->sheets->sheetCard;
    // The factor 0.5 is the card's share of the window height: half of 760 is 380.
    QCOMPARE(card->height(), 380);
    // The card slides in. Ending the slide first makes its position final, so that the click meets
    // it at rest.
    finishAnimations(card);
    QCOMPARE(card->y(), 380);
    QList<QFrame*> rows;
    for (QFrame* frame : card->findChildren<QFrame*>()) {
        if (frame->minimumHeight() == 56) rows << frame;
    }
    QCOMPARE(rows.size(), 2);
    click(rows.at(1));
    QCOMPARE(picks, QList<int>{1});
    // Picking an option also closes the sheet, at once and without a confirm step.
    QVERIFY(!window->sheets->sheetOverlay);
}

void TestMainWindowWidgets::sheetDrag_data()
{
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<bool>("dismissed");
    QTest::addColumn<int>("settledY");
    // Up to 6 px counts as an unsteady tap, so the sheet must stay.
    QTest::newRow("a wobble of 6 px") << QList<int>{6} << false << 0;
    QTest::newRow("past the threshold") << QList<int>{40, 60} << true << 0;
    // The release is judged by its own position, not by the farthest point: the card went to 40,
    // came back to 2 and has to return to rest.
    QTest::newRow("back to +2 settles") << QList<int>{40, 2} << false << 0;
}

void TestMainWindowWidgets::sheetDrag()
{
    QFETCH(QList<int>, moves);
    QFETCH(bool, dismissed);
    ::openQuestionSheet(*window->sheets, QStringLiteral("Clear all logs?"), QString(),
                        QStringLiteral("Clear"), QStringLiteral("Cancel"), nullptr, true, false);
    SheetCard* card = window->sheets->sheetCard;
    finishAnimations(card);
    const int rest = card->restY;
    QCOMPARE(card->y(), rest);
    // The drag starts on a label inside the card, to show that a child of the sheet can move the
    // whole card.
    QLabel* title = card->findChild<QLabel*>();
    QVERIFY(title);
    Gesture gesture(title);
    for (int dy : moves)
        gesture.moveTo(dy);
    // Only a last move beyond the 6 px tolerance has to show in the card's position, one pixel for
    // each pixel dragged. Of the rows this applies to the one that ends at 60.
    if (moves.last() > 6) QCOMPARE(card->y(), rest + moves.last());
    gesture.release(moves.last());
    // The overlay pointer is settled as soon as the release has been handled.
    QCOMPARE(window->sheets->sheetOverlay.isNull(), dismissed);
    // The way back is animated, so the position is polled.
    if (!dismissed) QTRY_COMPARE(card->y(), rest);
}

void TestMainWindowWidgets::dimTapCloses()
{
    ::showInfoSheet(*window->sheets, [this] { window->settingsSection->onBuildTagClicked(); });
    // A pointer of the test's own. The sheets object clears its pointer the moment the sheet
    // closes, while the widget itself may live a little longer.
    QPointer<QFrame> overlay = window->sheets->sheetOverlay;
    SheetCard* card = window->sheets->sheetCard;
    finishAnimations(card);
    click(card); // a tap on the card itself does nothing
    QVERIFY(window->sheets->sheetOverlay);
    auto* dim = overlay->findChild<DimFrame*>();
    // Near the top of the window, where the dim area is not covered by the card.
    const QPoint above(190, 20);
    send(dim, QEvent::MouseButtonPress, above, dim->mapToGlobal(above));
    send(dim, QEvent::MouseButtonRelease, above, dim->mapToGlobal(above));
    // Two stages are checked: the sheet counts as closed at once, and the overlay widget is
    // destroyed later.
    QVERIFY(!window->sheets->sheetOverlay);
    QTRY_VERIFY(overlay.isNull());
}

void TestMainWindowWidgets::sheetRedocksOnResize()
{
    ::openQuestionSheet(*window->sheets, QStringLiteral("Delete subscription?"), QStringLiteral("It goes."),
                        QStringLiteral("Continue"), QStringLiteral("Cancel"), nullptr, true, false);
    SheetCard* card = window->sheets->sheetCard;
    // A slide still running would go on moving the card during the resize and blur the check of
    // its position.
    finishAnimations(card);
    window->resize(380, 800);
    // The card stays on the bottom edge and gets there within the resize itself, with no animation
    // to wait for.
    QCOMPARE(card->y(), 800 - card->height());
    QCOMPARE(window->sheets->sheetOverlay->height(), 800);
    QCOMPARE(window->sheets->sheetOverlay->findChild<DimFrame*>()->height(), 800);
    // The anchored menu closes on a resize.
    auto* anchor = new QWidget(window.get());
    anchor->setGeometry(300, 300, 48, 48);
    ::openAnchorMenu(*window->sheets, anchor, 300, 176, {{QStringLiteral("Add"), false, 56, nullptr}});
    QVERIFY(window->sheets->sheetOverlay);
    window->resize(380, 760);
    // Unlike the question sheet above, which moves along, the menu is dropped.
    QVERIFY(!window->sheets->sheetOverlay);
}

void TestMainWindowWidgets::protoSheetLogsOnlyChanges()
{
    // The sheet is put together by hand and entered in the two pointers, which is all the layout
    // code needs to find it.
    auto* overlay = new QFrame(window.get());
    auto* card = new SheetCard(overlay);
    window->sheets->protoOverlay = overlay;
    window->sheets->protoCard = card;
    window->resize(380, 780);
    // The top edge stays at 68 and the height takes up the rest: 780 - 68 = 712, and 732 after the
    // resize to 800.
    QCOMPARE(card->geometry(), QRect(0, 68, 380, 780 - 68));
    QCOMPARE(card->restY, 68);
    // With its top at 780 the card would lie wholly below the window.
    QCOMPARE(card->maxY, 780);
    // Nothing has changed since the resize, so neither call may add a log line.
    window->sheets->layoutProtoSheet();
    window->sheets->layoutProtoSheet();
    window->resize(380, 800);
    window->sheets->layoutProtoSheet();
    // Five layouts lead to two lines, one for each window height. The text includes the pixel
    // ratio, so the test expects a screen with a ratio of 1.
    QCOMPARE(
        toolkitLines,
        QStringList({QStringLiteral("protoSheet layout: clientH=780 cardH=712 cardTop=68 devPixelRatio=1"),
                     QStringLiteral("protoSheet layout: clientH=800 cardH=732 cardTop=68 devPixelRatio=1")}));
    window->sheets->closeProtoSheet();
    QVERIFY(!window->sheets->protoOverlay);
}

void TestMainWindowWidgets::infoSheetCopiesTheBuildTag()
{
    ::showInfoSheet(*window->sheets, [this] { window->settingsSection->onBuildTagClicked(); });
    SheetCard* card = window->sheets->sheetCard;
    finishAnimations(card);
    auto* copy = card->findChild<QToolButton*>();
    QVERIFY(copy);
    // click() fires the button directly and needs no mouse position.
    copy->click();
    // The tag is spelled out here, so this text has to change together with the tag the window
    // copies.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0.7 (portable)"));
    QVERIFY(window->sheets->sheetOverlay); // the sheet stays open
}

void TestMainWindowWidgets::connectCircleDimsWhileOpen()
{
    auto* circle = new CircleButton(window.get());
    // The circle is merely a child of the window and is not announced to the sheets object, which
    // has to reach it on its own.
    circle->show();
    window->sheets->openSheetOverlay();
    // The overlay has to exist before a card can be fitted into it, so the two calls are made in
    // this order.
    window->sheets->fitAndShowSheet(300, true);
    QVERIFY(circle->isSheetOpen());
    window->sheets->closeSheet();
    QVERIFY(!circle->isSheetOpen());
}

// ---- screenshots ------------------------------------------------------------------

QWidget* TestMainWindowWidgets::demoSubPage()
{
    // Has no parent yet; it goes into the page that the scaffold builds further down.
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    box->setSpacing(0);
    auto* toggle = new Toggle;
    toggle->setCheckedSilently(true);
    const QColor title = tc(QColor(250, 250, 250));
    box->addWidget(::makeRow(
        window->toolkit, makeIcon(IconShield, tc(QColor(228, 228, 231)), 24), QStringLiteral("Kill switch"),
        QStringLiteral("Blocks traffic when the tunnel drops unexpectedly"), toggle, nullptr, title));
    // Kept in a variable because it gets the enter event once the page is laid out.
    QFrame* hovered = ::makeRow(
        window->toolkit, QPixmap(), QStringLiteral("DNS servers"), QStringLiteral("Hovered row"),
        chevronSlot(), [] {}, title);
    box->addWidget(hovered);
    box->addWidget(::makeRow(
        window->toolkit, QPixmap(), QStringLiteral("Language"), QString(),
        ::valueCaption(QStringLiteral("English")), [] {}, title));
    box->addSpacing(10);
    ElideLabel* value = nullptr;
    auto* dropdown = ::makeDropdownRow(window->toolkit, QStringLiteral("Server"), &value, [] {});
    // Longer than the row is wide, so the picture shows how the label shortens it.
    value->setText(QStringLiteral("Amsterdam 1 — a long server name that is elided"));
    box->addWidget(dropdown);
    box->addSpacing(10);
    QLineEdit* edit = nullptr;
    QFrame* field = ::makeFieldRow(window->toolkit, QStringLiteral("Port"), &edit, 5);
    edit->setText(QStringLiteral("51820"));
    // The rule applies to the frame's object name. The thicker border is bound to a focused
    // property and shows only while that is true.
    field->setStyleSheet(
        themed(QStringLiteral("QFrame#portField{background-color:#1F1F23;border:1px solid #A1A1AA;"
                              "border-radius:16px;}QFrame#portField[focused=\"true\"]{border:2px "
                              "solid #E4E4E7;}")));
    box->addWidget(field);
    box->addSpacing(10);
    box->addWidget(::makeInfoCard(QStringLiteral("The kill switch keeps every app offline while the tunnel "
                                                 "reconnects.")));
    box->addSpacing(10);
    auto* plan = new QLabel(QStringLiteral("Personal plan: one server, three devices"));
    plan->setStyleSheet(themed(QStringLiteral("color:#FAFAFA;font-size:14px;background:transparent;")));
    box->addWidget(::wrapBadgeCard(plan, QStringLiteral("Recommended"), 0));
    QWidget* page = ::buildSubPage(window->toolkit, QStringLiteral("Toolkit sub-page"), body, nullptr, 10, 6,
                                   4, nullptr, nullptr, nullptr);
    box->setContentsMargins(16, 6, 16, 6); // as the pages set it back after the scaffold
    window->pages->addWidget(page);
    window->pages->setCurrentWidget(page);
    // Lets the layouts place the rows. Before that mapToGlobal below would give the position of a
    // row not yet in its place.
    QCoreApplication::processEvents();
    // The hover veil on the chevron row, the press look on the dropdown.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(hovered, &enter);
    // The press is left open so that the picture shows it; the caller has to send the release
    // after the shot.
    send(dropdown, QEvent::MouseButtonPress, QPoint(20, 20), dropdown->mapToGlobal(QPoint(20, 20)));
    return dropdown;
}

void TestMainWindowWidgets::shoot(const QString& name)
{
    // Handles pending layout and show events first, since these may start animations. Those are
    // then run to their end, and a second pass handles what their ending has posted before the
    // picture is taken.
    QCoreApplication::processEvents();
    finishAnimations(window.get());
    QCoreApplication::processEvents();
    const QImage image = window->grab().toImage();
    // The file name's suffix decides the image format. save returns false if it cannot write,
    // which fails the test.
    QVERIFY(image.save(QDir(kShots).filePath(name)));
}

void TestMainWindowWidgets::screenshots()
{
    for (const bool light : {false, true}) {
        // The order matters: palette, then the application's style sheet, then a new window,
        // because rows and icons take their colours when they are built. The window that init made
        // is replaced even for the first, dark round.
        WidgetTest::setTheme(light);
        qApp->setStyleSheet(applicationStyleSheet(*activePalette));
        newWindow();
        const QString theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        QWidget* pressed = demoSubPage();
        shoot(QStringLiteral("toolkit-subpage-%1.png").arg(theme));
        // Ends the press that demoSubPage left open, so the dropdown is not shown pressed in the
        // pictures that follow.
        send(pressed, QEvent::MouseButtonRelease, QPoint(20, 20), pressed->mapToGlobal(QPoint(20, 20)));
        const QStringList toasts = {QStringLiteral("Settings restored from backup file"),
                                    QStringLiteral("Applies on the next connection"),
                                    QString::fromLatin1(kVpnWarning)};
        // The two flags vary with the index, so the first, second and third toast each show a
        // different combination.
        for (int i = 0; i < toasts.size(); ++i) {
            ::showToast(window->toolkit, toasts.at(i), 4000, i == 2, i == 0);
            shoot(QStringLiteral("toolkit-toast-%1-%2.png").arg(i).arg(theme));
            // Deleted by hand instead of waiting out the 4 s, so that each picture holds a single
            // toast.
            for (QFrame* card : toastCards(window.get()))
                delete card;
        }
        ::showQuestion(window->toolkit, QString::fromLatin1(kRemovalQuestion), 15000, nullptr, nullptr);
        shoot(QStringLiteral("toolkit-question-%1.png").arg(theme));
        for (QFrame* card : toastCards(window.get()))
            delete card;
        ::openQuestionSheet(*window->sheets, QStringLiteral("Clear all logs?"),
                            QStringLiteral("The log file and the log view are emptied."),
                            QStringLiteral("Clear"), QStringLiteral("Cancel"), nullptr, true, false);
        // The sheets follow one another with no close in between; only the menu at the end is
        // closed by hand.
        shoot(QStringLiteral("toolkit-sheet-question-%1.png").arg(theme));
        ::openRadioSheet(*window->sheets, QStringLiteral("Connection format"),
                         {QStringLiteral("ORVO link"), QStringLiteral("OpenVPN file"),
                          QStringLiteral("WireGuard file"), QStringLiteral("OWG file"),
                          QStringLiteral("Xray link and JSON")},
                         1, 0.4375, nullptr);
        shoot(QStringLiteral("toolkit-sheet-radio-%1.png").arg(theme));
        ::showInfoSheet(*window->sheets, [this] { window->settingsSection->onBuildTagClicked(); });
        shoot(QStringLiteral("toolkit-sheet-info-%1.png").arg(theme));
        // Belongs to the demo page and goes with it. It is placed and shown before the menu opens,
        // because the menu is positioned by it.
        auto* anchor = new QToolButton(window->pages->currentWidget());
        anchor->setIcon(QIcon(makeIcon(IconMore, tc(QColor(228, 228, 231)), 52)));
        anchor->setGeometry(320, 420, 48, 48);
        anchor->show();
        ::openAnchorMenu(*window->sheets, anchor, 300, 176,
                         {{QStringLiteral("Add DNS server"), false, 56, nullptr},
                          {QStringLiteral("Import list"), false, 56, nullptr},
                          {QStringLiteral("Clear list"), true, 56, nullptr}});
        shoot(QStringLiteral("toolkit-sheet-menu-%1.png").arg(theme));
        // Closes the menu before the next round replaces the window under it.
        window->sheets->closeSheet();
    }
}

QTEST_MAIN(TestMainWindowWidgets)
#include "test-main-window-widgets.moc"
