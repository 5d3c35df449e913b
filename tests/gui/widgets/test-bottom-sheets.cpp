// The bottom-sheet machinery and the ready-made sheets: sizes and caps, the
// slides, the dim following the card, closing, keeping the geometry on
// resizes, and what each sheet holds and does.
#include "gui/base/theme-engine.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/click-frame.h"
#include "gui/widgets/dim-frame.h"
#include "gui/widgets/lux-grab.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/ready-sheets.h"
#include "gui/widgets/selection-glow.h"
#include "gui/widgets/sheet-card.h"
#include "recording-host.h"
#include "widget-test-support.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// A shown 380 x 760 window with the sheet machinery on its recording host. The order of the
// members matters: sheets is built from rec.host, and goes away before the window that rec owns.
struct Sheets
{
    Sheets()
    {
        rec.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rec.window.get()));
    }
    RecordingHost rec;
    BottomSheets sheets{rec.host};
    // Null once closeSheet() has run and while an anchor menu is open, so take a copy before
    // closing if the card is still needed.
    SheetCard* card() const { return sheets.sheetCard; }
    // Reads through the overlay, so it may be called only while a sheet is open.
    DimFrame* dim() const { return sheets.sheetOverlay->findChild<DimFrame*>(); }
};

// The running slide that is a direct child of `owner`, or null when nothing moves. The owner
// differs by direction: the opening slide hangs on the card, the closing one on the overlay.
QPropertyAnimation* slideOf(QObject* owner)
{
    for (QPropertyAnimation* animation :
         owner->findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (animation->propertyName() == "pos" && animation->state() == QAbstractAnimation::Running)
            return animation;
    }
    return nullptr;
}

// Jumps to the end in the same call, so the final position and whatever follows the slide can be
// checked without waiting for real time.
void finish(QPropertyAnimation* animation)
{
    animation->setCurrentTime(animation->duration());
}

// `count` labels into a new sheet's box.
void fillSheet(BottomSheets& sheets, int count)
{
    // The sheet stays hidden after this; the caller must still call fitAndShowSheet(), which sets
    // the height and starts the slide.
    QVBoxLayout* box = sheets.openSheetOverlay();
    for (int i = 0; i < count; ++i)
        box->addWidget(new QLabel(QStringLiteral("line %1").arg(i)));
}

void release(QWidget* widget, QPoint at)
{
    // A release without a press before it, delivered directly to the widget. The left button is
    // the one that changed, and none is held any more, hence NoButton for the state.
    QMouseEvent up(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &up);
}

QList<QFrame*> rowsIn(QWidget* card)
{
    QList<QFrame*> rows;
    for (QFrame* frame : card->findChildren<QFrame*>()) {
        // The minimum height of 56 is the only mark of an option row here. The rows come in the
        // order they were added, so index i is option i.
        if (frame->minimumHeight() == 56) rows << frame;
    }
    return rows;
}

} // namespace

// The sheet tests build their own Sheets, so no open sheet carries over from one to the next. The
// theme is shared by all of them and is put back after each.
class TestBottomSheets : public QObject
{
    Q_OBJECT
private slots:
    // Fitted heights come from measured text, so the fonts must be loaded before the first sheet
    // is built.
    void initTestCase() { QVERIFY(WidgetTest::loadFonts()); }
    // Runs after every test and every data row, so the light row of dimStrength() can't leak its
    // theme into later tests.
    void cleanup() { WidgetTest::setTheme(false); }
    void heights_data();
    void heights();
    void opensBelowAndSlidesUp();
    void dimFollowsTheCard_data();
    void dimFollowsTheCard();
    void dimStrength_data();
    void dimStrength();
    void closing();
    void closeWhileOpening();
    void nextSheetWhileTheOldSlidesAway();
    void resizeRedocksOnlyAtRest();
    void protoSheetTakesItsTop();
    void header();
    void grabAndOutlinePaint();
    void questionSheet_data();
    void questionSheet();
    void questionButtons();
    void radioSheet_data();
    void radioSheet();
    void radioPick();
    void anchorPlacement_data();
    void anchorPlacement();
    void anchorMenu();
    void infoSheet();
};

void TestBottomSheets::heights_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("height");
    // An asked height of 0 means fitting the card to its content, which 60 lines push past the
    // cap.
    QTest::newRow("fitted, capped at 760 - 80") << 60 << 0 << 680;
    QTest::newRow("given") << 1 << 434 << 434;
    QTest::newRow("given, capped") << 1 << 900 << 680;
}

void TestBottomSheets::heights()
{
    QFETCH(int, lines);
    QFETCH(int, asked);
    QFETCH(int, height);
    Sheets s;
    fillSheet(s.sheets, lines);
    s.sheets.fitAndShowSheet(asked, true);
    QCOMPARE(s.card()->height(), height);
    QCOMPARE(s.card()->width(), 380);
    // The card docks at the bottom edge: with a height of 434 it rests at 760 - 434 = 326. maxY is
    // the window's height, where the card has just left the view.
    QCOMPARE(s.card()->restY, 760 - height);
    QCOMPARE(s.card()->maxY, 760);
}

void TestBottomSheets::opensBelowAndSlidesUp()
{
    Sheets s;
    fillSheet(s.sheets, 2);
    QVERIFY(!s.sheets.sheetOverlay->isVisible()); // built, not shown yet
    QVBoxLayout* box = static_cast<QVBoxLayout*>(s.card()->layout());
    QCOMPARE(box->contentsMargins(), QMargins(16, 10, 16, 16));
    // openSheetOverlay() puts the grab handle in first, so a sheet's own content starts at index
    // 1.
    QVERIFY(qobject_cast<LuxGrab*>(box->itemAt(0)->widget()));
    s.sheets.fitAndShowSheet(0, true);
    const int fitted = s.card()->height();
    // The fitted height is the layout's size hint plus 16 more.
    QCOMPARE(fitted, s.card()->sizeHint().height() + 16);
    // No event loop has run since the slide began, so the card is still at its start just below
    // the window.
    QCOMPARE(s.card()->y(), 760);
    QVERIFY(s.sheets.sheetOverlay->isVisible());
    QPropertyAnimation* up = slideOf(s.card());
    QCOMPARE(up->duration(), 200);
    QCOMPARE(up->easingCurve().type(), QEasingCurve::OutQuad);
    finish(up);
    QCOMPARE(s.card()->y(), 760 - fitted);
}

void TestBottomSheets::dimFollowsTheCard_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<double>("level");
    // The level is the share of the card's way already covered: a 300 px card rests at 460 and is
    // gone at 760, so at 610 it is (760 - 610) / 300 = 0.5.
    QTest::newRow("at rest: full") << 460 << 1.0;
    QTest::newRow("half way") << 610 << 0.5;
    QTest::newRow("below the window: clear") << 760 << 0.0;
}

void TestBottomSheets::dimFollowsTheCard()
{
    QFETCH(int, y);
    QFETCH(double, level);
    Sheets s;
    fillSheet(s.sheets, 1);
    s.sheets.fitAndShowSheet(300, true);
    QCOMPARE(s.dim()->geometry(), QRect(0, 0, 380, 760));
    // The opening slide must be over first, or its next step would overwrite the position set by
    // hand below.
    finish(slideOf(s.card()));
    s.card()->move(0, y);
    QCOMPARE(s.dim()->level, level);
}

void TestBottomSheets::dimStrength_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<int>("alpha");
    // The black is half opaque in the dark theme and a quarter opaque in the light one.
    QTest::newRow("dark") << false << 128;
    QTest::newRow("light") << true << 64;
}

void TestBottomSheets::dimStrength()
{
    QFETCH(bool, light);
    QFETCH(int, alpha);
    WidgetTest::setTheme(light);
    DimFrame dim;
    dim.resize(20, 20);
    // A new DimFrame is black and at full level until told otherwise.
    COMPARE_COLOUR(WidgetTest::paintAlone(&dim).pixelColor(10, 10), QColor(0, 0, 0, alpha), 1);
    dim.setColor(QColor(9, 9, 11));
    dim.setLevel(0.5);
    // The level scales the alpha: 128 becomes 64 in the dark theme, 64 becomes 32 in the light
    // one. The colour itself stays as set.
    COMPARE_COLOUR(WidgetTest::paintAlone(&dim).pixelColor(10, 10), QColor(9, 9, 11, alpha / 2), 3);
}

void TestBottomSheets::closing()
{
    Sheets s;
    s.sheets.closeSheet(); // nothing open: nothing happens
    fillSheet(s.sheets, 1);
    s.sheets.fitAndShowSheet(300, true);
    finish(slideOf(s.card()));
    // closeSheet() clears the public pointers while the widgets live on for the slide, so both are
    // held here. QPointer also shows when they are really deleted.
    QPointer<QFrame> overlay = s.sheets.sheetOverlay;
    QPointer<SheetCard> card = s.card();
    s.sheets.closeSheet();
    QVERIFY(!s.sheets.sheetOverlay && !s.sheets.sheetCard); // cleared at once
    // The host is asked once to detach its filter from the overlay, already at the start of the
    // closing slide and not at its end.
    QCOMPARE(s.rec.detached, QList<QObject*>{overlay.data()});
    s.sheets.closeSheet(); // a second time does nothing
    QCOMPARE(s.rec.detached.size(), 1);
    // The closing slide belongs to the overlay, although it moves the card.
    QPropertyAnimation* down = slideOf(overlay);
    QCOMPARE(down->easingCurve().type(), QEasingCurve::InQuad);
    QCOMPARE(down->endValue().toPoint(), QPoint(0, 760));
    finish(down);
    QCOMPARE(card->y(), 760);
    QVERIFY(!overlay->isVisible());
    // A deferred delete waits for an event loop, and none runs between the end of the slide and
    // the check, so it is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(overlay.isNull());
}

void TestBottomSheets::closeWhileOpening()
{
    Sheets s;
    fillSheet(s.sheets, 1);
    s.sheets.fitAndShowSheet(300, true);
    QPointer<QFrame> overlay = s.sheets.sheetOverlay;
    SheetCard* card = s.card();
    // Half of the 200 ms. OutQuad has covered 0.75 of the way by then, so the card stands at 760 -
    // 0.75 * 300 = 535.
    slideOf(card)->setCurrentTime(100);
    s.sheets.closeSheet();
    QPropertyAnimation* down = slideOf(overlay);
    QCOMPARE(down->startValue().toPoint(), card->pos()); // from where it stands
    finish(down);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(overlay.isNull());
}

void TestBottomSheets::nextSheetWhileTheOldSlidesAway()
{
    Sheets s;
    fillSheet(s.sheets, 1);
    s.sheets.fitAndShowSheet(300, true);
    QPointer<QFrame> first = s.sheets.sheetOverlay;
    // Opened with no closeSheet() in between: the first overlay must stay alive for its slide
    // while sheetOverlay already names the second.
    fillSheet(s.sheets, 1);
    s.sheets.fitAndShowSheet(300, true);
    QVERIFY(first && s.sheets.sheetOverlay && first != s.sheets.sheetOverlay);
    // Qt keeps sibling widgets in stacking order in children(), so a later index means nearer the
    // viewer.
    const QObjectList order = s.rec.window->children();
    QVERIFY(order.indexOf(s.sheets.sheetOverlay) > order.indexOf(first)); // the new one on top
}

void TestBottomSheets::resizeRedocksOnlyAtRest()
{
    Sheets s;
    fillSheet(s.sheets, 1);
    s.sheets.fitAndShowSheet(300, true);
    // Resizing alone moves nothing here; layoutSheetOverlay() has to be called after it. The new
    // rest is 780 - 300 = 480.
    s.rec.window->resize(380, 780);
    s.sheets.layoutSheetOverlay();
    QCOMPARE(s.card()->restY, 480);
    QCOMPARE(s.card()->y(), 760); // still opening: left alone, but bound for the new rest
    finish(slideOf(s.card()));
    QCOMPARE(s.card()->y(), 480);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The card now stands exactly on its rest of 480, so this layout takes it along to 800 - 300 =
    // 500.
    s.rec.window->resize(380, 800);
    s.sheets.layoutSheetOverlay();
    QCOMPARE(s.card()->y(), 500);
    QCOMPARE(s.card()->maxY, 800);
    QCOMPARE(s.dim()->geometry(), QRect(0, 0, 380, 800));
    // 540 is not the rest of 500, so the next layout must leave the card where it is, although the
    // rest itself changes.
    s.card()->move(0, 540); // held by a drag
    s.rec.window->resize(380, 760);
    s.sheets.layoutSheetOverlay();
    QCOMPARE(s.card()->y(), 540);
}

void TestBottomSheets::protoSheetTakesItsTop()
{
    Sheets s;
    s.sheets.layoutProtoSheet(); // none open
    // The overlay and card are built by hand and put into the public fields, as layoutProtoSheet()
    // and closeProtoSheet() work from those two pointers alone.
    auto* overlay = new QFrame(s.rec.window.get());
    auto* card = new SheetCard(overlay);
    s.sheets.protoOverlay = overlay;
    s.sheets.protoCard = card;
    card->move(0, 700); // even in motion it jumps to its place
    s.sheets.layoutProtoSheet();
    QCOMPARE(overlay->geometry(), QRect(0, 0, 380, 760));
    // The card reaches from its top to the window's bottom: 760 - 68 = 692 here, and 600 - 60 =
    // 540 below. The top does not shrink in proportion to the window.
    QCOMPARE(card->geometry(), QRect(0, 68, 380, 692));
    s.rec.window->resize(380, 600);
    s.sheets.layoutProtoSheet();
    QCOMPARE(card->geometry(), QRect(0, 60, 380, 540));
    QPointer<QFrame> guard(overlay);
    s.sheets.closeProtoSheet();
    QVERIFY(!s.sheets.protoOverlay && !s.sheets.protoCard);
    // Unlike closeSheet(), this close does not ask the host to detach a filter.
    QVERIFY(s.rec.detached.isEmpty());
    finish(slideOf(overlay));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

void TestBottomSheets::header()
{
    QWidget card;
    auto* box = new QVBoxLayout(&card);
    auto* back = new QToolButton;
    addSheetHeader(box, back, 14);
    // The header is two items in the box: the row, then the gap of the height passed in.
    QCOMPARE(box->count(), 2);
    QWidget* row = box->itemAt(0)->widget();
    QCOMPARE(row->maximumHeight(), 40);
    QCOMPARE(back->size(), QSize(40, 40));
    auto* grab = row->findChild<LuxGrab*>();
    QCOMPARE(grab->size(), QSize(40, 4));
    QCOMPARE(grab->pos(), QPoint(0, 10));
    QCOMPARE(box->itemAt(1)->spacerItem()->sizeHint().height(), 14);
    // The row ends in a widget as large as the back button, so both ends take the same width.
    QCOMPARE(row->layout()->itemAt(row->layout()->count() - 1)->widget()->size(), QSize(40, 40));
}

void TestBottomSheets::grabAndOutlinePaint()
{
    LuxGrab grab;
    const QImage handle = WidgetTest::paintAlone(&grab);
    // (20, 2) is the middle of the 40 x 4 handle.
    COMPARE_COLOUR(WidgetTest::pixelAt(handle, 20, 2), paletteColor(kBorderMedium), 24);
    SheetCard card;
    card.resize(200, 100);
    const QImage outline = WidgetTest::paintAlone(&card);
    QVERIFY(WidgetTest::pixelAt(outline, 0, 60).alpha() > 0);   // the left edge
    QCOMPARE(WidgetTest::pixelAt(outline, 100, 60).alpha(), 0); // no fill of its own
    QCOMPARE(WidgetTest::pixelAt(outline, 1, 1).alpha(), 0);    // outside the rounded corner
    QVERIFY(WidgetTest::pixelAt(outline, 100, 0).alpha() > 0);  // the top edge
}

void TestBottomSheets::questionSheet_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("single");
    QTest::addColumn<int>("block");
    // `block` is the height of the area that holds the buttons: 68 for one, and 56 more for a
    // second.
    QTest::newRow("no text") << QString() << false << 124;
    QTest::newRow("with text") << QStringLiteral("The log file is emptied.") << false << 124;
    QTest::newRow("one button") << QStringLiteral("Import failed.") << true << 68;
    QTest::newRow("a text too long: capped")
        << QStringLiteral("Long words again and again. ").repeated(60) << false << 124;
}

void TestBottomSheets::questionSheet()
{
    QFETCH(QString, text);
    QFETCH(bool, single);
    QFETCH(int, block);
    Sheets s;
    // The callback may be null here because no button is pressed.
    openQuestionSheet(s.sheets, QStringLiteral("Clear all logs?"), text, QStringLiteral("Clear"),
                      QStringLiteral("Cancel"), nullptr, true, single);
    QList<QLabel*> labels = s.card()->findChildren<QLabel*>();
    QCOMPARE(labels.size(), text.isEmpty() ? 1 : 2);
    // The sheet's height is the button block, a fixed 84 and the labels. With two buttons and a
    // title of height h that is 124 + 84 + h = 208 + h, up to the cap of 680.
    int expected = block + 84;
    for (QLabel* label : labels) {
        // Fixed at its text's height + 14, which its height for width then reports.
        QCOMPARE(label->height(), label->heightForWidth(348));
        expected += label->heightForWidth(348);
    }
    QCOMPARE(s.card()->height(), qMin(expected, 680));
    QCOMPARE(s.card()->findChildren<QPushButton*>().size(), single ? 1 : 2);
    QCOMPARE(s.card()->findChildren<QPushButton*>().first()->parentWidget()->height(), block);
}

void TestBottomSheets::questionButtons()
{
    Sheets s;
    int oks = 0;
    // The callback adds 100 if the sheet is still open when it runs, so a total of 1 proves both
    // the order and that it ran once.
    openQuestionSheet(
        s.sheets, QStringLiteral("Delete subscription?"), QString(), QStringLiteral("Continue"),
        QStringLiteral("Cancel"), [&oks, &s] { oks += s.sheets.sheetOverlay ? 100 : 1; }, false, false);
    QList<QPushButton*> buttons = s.card()->findChildren<QPushButton*>();
    QCOMPARE(buttons.at(0)->objectName(), QStringLiteral("primaryPill"));
    buttons.at(0)->click();
    QCOMPARE(oks, 1); // closed first, then the callback
    openQuestionSheet(
        s.sheets, QStringLiteral("Clear?"), QString(), QStringLiteral("Clear"), QStringLiteral("Cancel"),
        [&oks] { ++oks; }, true, false);
    // Fetched again, because the old list points at the buttons of the sheet that was closed.
    buttons = s.card()->findChildren<QPushButton*>();
    // With the flag before the last set, the first button drops the primaryPill name and carries a
    // style of its own.
    QVERIFY(buttons.at(0)->objectName().isEmpty());
    QVERIFY(buttons.at(0)->styleSheet().contains(QLatin1String("border:1px solid")));
    // The second button is the cancel: it closes the sheet and leaves the count alone.
    buttons.at(1)->click();
    QCOMPARE(oks, 1);
    QVERIFY(!s.sheets.sheetOverlay);
}

void TestBottomSheets::radioSheet_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("height");
    // The height is a fraction of the window's, rounded down: 0.4375 * 760 = 332.5 gives 332, and
    // 0.5 * 760 gives 380.
    QTest::newRow("server picker") << 0.4375 << 1 << 332;
    QTest::newRow("protocol picker") << 0.5 << 0 << 380;
    // With three options, index 7 marks no row, and the sheet still opens with all of them.
    QTest::newRow("current outside the list") << 0.5 << 7 << 380;
}

void TestBottomSheets::radioSheet()
{
    QFETCH(double, fraction);
    QFETCH(int, current);
    QFETCH(int, height);
    Sheets s;
    const QStringList options = {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};
    openRadioSheet(s.sheets, QStringLiteral("Server"), options, current, fraction, nullptr);
    QCOMPARE(s.card()->height(), height);
    QCOMPARE(s.card()->layout()->contentsMargins(), QMargins(4, 0, 4, 8));
    QVERIFY(!qobject_cast<LuxGrab*>(s.card()->layout()->itemAt(0)->widget())); // the header replaced it
    QCOMPARE(rowsIn(s.card()).size(), 3);
    const QList<SelectionGlow*> glows = s.card()->findChildren<SelectionGlow*>();
    QCOMPARE(glows.size(), current < options.size() ? 1 : 0);
    // The glow's target is a child of the row, so its parent tells which option is marked.
    if (!glows.isEmpty()) QCOMPARE(glows.first()->target()->parentWidget(), rowsIn(s.card()).at(current));
    QCOMPARE(s.rec.smooth.size(), 1); // its list wears the application's scroll style
}

void TestBottomSheets::radioPick()
{
    Sheets s;
    QList<int> picks;
    // A pick is logged as -1 if the sheet is still open at that moment, so a plain 0 below proves
    // that it closed first.
    openRadioSheet(s.sheets, QStringLiteral("Protocol"), {QStringLiteral("OWG"), QStringLiteral("WireGuard")},
                   0, 0.5, [&picks, &s](int i) { picks << (s.sheets.sheetOverlay ? -1 : i); });
    // Rows have no click of their own here: the recorder runs the action the sheet registered for
    // that row.
    s.rec.click(rowsIn(s.card()).at(0)); // the current one still picks
    QCOMPARE(picks, QList<int>{0});
    QVERIFY(!s.sheets.sheetOverlay);
}

void TestBottomSheets::anchorPlacement_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QRect>("card");
    // The anchor's right edge is 320 + 48 = 368, so the card starts at 368 - 300 = 68. Its top is
    // 500 - 8 - 176 = 316.
    QTest::newRow("mid window: right edges line up, 8 px above")
        << QRect(320, 500, 48, 48) << QRect(68, 316, 300, 176);
    // The same sum gives 60 - 8 - 176 = -124, so the top is held at 16.
    QTest::newRow("near the top: 16 px down") << QRect(320, 60, 48, 48) << QRect(68, 16, 300, 176);
    // 10 + 48 - 300 = -242, so the left edge is held at 16.
    QTest::newRow("near the left: 16 px in") << QRect(10, 500, 48, 48) << QRect(16, 316, 300, 176);
}

void TestBottomSheets::anchorPlacement()
{
    QFETCH(QRect, anchor);
    QFETCH(QRect, card);
    RecordingHost rec;
    auto* button = new QWidget(rec.window.get());
    button->setGeometry(anchor);
    QCOMPARE(anchorMenuGeometry(button, 300, 176), card);
}

void TestBottomSheets::anchorMenu()
{
    Sheets s;
    auto* anchor = new QWidget(s.rec.window.get());
    anchor->setGeometry(320, 500, 48, 48);
    QStringList ran;
    // The first action logs "open" instead of "add" if the menu is still up when it runs.
    openAnchorMenu(
        s.sheets, anchor, 300, 176,
        {{QStringLiteral("Add"), false, 56, [&] { ran << (s.sheets.sheetOverlay ? "open" : "add"); }},
         {QStringLiteral("Clear"), true, 56, [&] { ran << QStringLiteral("clear"); }}});
    QFrame* overlay = s.sheets.sheetOverlay;
    QVERIFY(overlay && overlay->isVisible());
    // A menu uses sheetOverlay but no SheetCard, so closing has to work with the card pointer
    // null.
    QVERIFY(!s.sheets.sheetCard);
    // Direct children only, in the order they were made: the full-window catcher first, then the
    // card above it, which gets the taps on its own area.
    const QList<ClickFrame*> frames =
        overlay->findChildren<ClickFrame*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(frames.size(), 2);
    ClickFrame* catcher = frames.at(0);
    ClickFrame* card = frames.at(1);
    QCOMPARE(catcher->geometry(), QRect(0, 0, 380, 760));
    QCOMPARE(card->geometry(), QRect(68, 316, 300, 176));
    const QList<QPushButton*> items = card->findChildren<QPushButton*>();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0)->height(), 56);
    // The second item was passed true, which gives its label the red. Hex digits may come in
    // either case, so the case is ignored.
    QVERIFY(items.at(1)->findChild<QLabel*>()->styleSheet().contains(tc(QColor(0xF8, 0x71, 0x71)).name(),
                                                                     Qt::CaseInsensitive));
    release(card, QPoint(150, 2)); // its padding: nothing
    QVERIFY(s.sheets.sheetOverlay);
    items.at(0)->click();
    QCOMPARE(ran, QStringList{QStringLiteral("add")}); // closed at once, then the action
    QVERIFY(!s.sheets.sheetOverlay);
    openAnchorMenu(s.sheets, anchor, 300, 176,
                   {{QStringLiteral("Clear"), true, 56, [&] { ran << "clear"; }}});
    QFrame* second = s.sheets.sheetOverlay;
    // (20, 20) lies outside the card, which starts at (68, 316), and goes to the catcher.
    release(second->findChildren<ClickFrame*>(QString(), Qt::FindDirectChildrenOnly).at(0), QPoint(20, 20));
    QVERIFY(!s.sheets.sheetOverlay); // a tap beside it closes and runs nothing
    QCOMPARE(ran.size(), 1);
}

void TestBottomSheets::infoSheet()
{
    Sheets s;
    int copies = 0;
    showInfoSheet(s.sheets, [&copies] { ++copies; });
    QVERIFY(s.sheets.sheetOverlay && s.card()->isVisible());
    QCOMPARE(s.card()->layout()->contentsMargins(), QMargins(20, 10, 20, 24));
    QStringList texts;
    for (QLabel* label : s.card()->findChildren<QLabel*>())
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("0.7 (portable)")));
    QVERIFY(texts.contains(QStringLiteral("Build tag")));
    // Copying runs the callback and leaves the sheet open, unlike a question's button or a radio
    // pick, which close it first.
    s.card()->findChild<QToolButton*>()->click();
    QCOMPARE(copies, 1);
    QVERIFY(s.sheets.sheetOverlay);
    // Below the cap of 680, so the content fits without being cut.
    QVERIFY(s.card()->height() < 680);
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestBottomSheets)
#include "test-bottom-sheets.moc"
