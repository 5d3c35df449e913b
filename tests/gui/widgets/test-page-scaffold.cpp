// The sub-page scaffold, the settings header and the layout helpers.
#include "gui/widgets/elide-label.h"
#include "gui/widgets/lux-bg.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "recording-host.h"
#include "widget-test-support.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// A body with a vertical layout of `labels` labels.
QWidget* labelBody(int labels, QVBoxLayout** layoutOut = nullptr)
{
    // The body is returned without a parent; the page it is handed to takes it over. The side
    // margins of 16 are there to be seen changing: a new card sets them to 0 and leaves the 6
    // above and below.
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    box->setContentsMargins(16, 6, 16, 6);
    for (int i = 0; i < labels; ++i)
        box->addWidget(new QLabel(QString::number(i)));
    if (layoutOut) *layoutOut = box;
    return body;
}

// A card holding `labels` labels in its own vertical layout, spacing 3.
LuxSheet* labelCard(int labels)
{
    // The spacing of 3 is a mark to follow: it must turn up again on the layout inside the scroll
    // area once the card's rows have moved there.
    auto* card = new LuxSheet;
    auto* box = new QVBoxLayout(card);
    box->setSpacing(3);
    for (int i = 0; i < labels; ++i)
        box->addWidget(new QLabel(QStringLiteral("card %1").arg(i)));
    return card;
}

// An empty layout gives last = -1 and false before itemAt() is asked. The factor must be exactly
// 1, so a trailing stretch of 0 or 2 does not pass.
bool endsWithStretch(const QBoxLayout* layout)
{
    const int last = layout->count() - 1;
    return last >= 0 && layout->itemAt(last)->spacerItem() && layout->stretch(last) == 1;
}

} // namespace

// The slots build real pages and read the result back through layouts, parents and object names,
// so renaming an object or reordering a layout's items breaks them. A slot ending in _data fills
// the rows for its namesake.
class TestPageScaffold : public QObject
{
    Q_OBJECT
private slots:
    // Fonts come first because elision depends on measured text widths.
    void initTestCase() { QVERIFY(WidgetTest::loadFonts()); }
    void bodyScrollsInANewCard();
    void headerRightAndFooter();
    void ownCardBecomesTheScrollingOne();
    void onlyTheFirstOfTwoCardsScrolls();
    void longTitleIsElided();
    void ensureTrailingStretch_data();
    void ensureTrailingStretch();
    void emptyLayout_data();
    void emptyLayout();
    void pageHeader_data();
    void pageHeader();
};

// A body without a card of its own is wrapped from the outside in: background, card, scroll area,
// body. The checks climb that chain from the scroll area with parentWidget().
void TestPageScaffold::bodyScrollsInANewCard()
{
    RecordingHost rec;
    QVBoxLayout* bodyLayout = nullptr;
    QWidget* body = labelBody(3, &bodyLayout);
    QLabel* title = nullptr;
    QScrollArea* scroll = nullptr;
    // The page owns the widgets under it, body included, and is destroyed before the host, which
    // was declared earlier.
    std::unique_ptr<QWidget> page(buildSubPage(rec.host, QStringLiteral("Connection"), body, nullptr, 10, 6,
                                               4, &title, nullptr, &scroll));
    // A failed QVERIFY leaves the slot, so the pointer is not followed when it was not filled in.
    QVERIFY(scroll);
    QCOMPARE(scroll->objectName(), QStringLiteral("orvoSubScroll"));
    QCOMPARE(scroll->viewport()->objectName(), QStringLiteral("orvoSubVp"));
    QCOMPARE(scroll->widget(), body);
    QVERIFY(scroll->widgetResizable());
    QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // With an ignored vertical policy the layout takes no notice of the area's size hint: a long
    // body scrolls instead of stretching the page.
    QCOMPARE(scroll->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
    QCOMPARE(body->objectName(), QStringLiteral("orvoSubBody"));
    // Went in as 16, 6, 16, 6: the sides are removed, top and bottom kept.
    QCOMPARE(bodyLayout->contentsMargins(), QMargins(0, 6, 0, 6));
    QVERIFY(endsWithStretch(bodyLayout));
    auto* card = qobject_cast<LuxSheet*>(scroll->parentWidget());
    QVERIFY(card);
    QCOMPARE(card->layout()->contentsMargins(), QMargins(0, 6, 0, 6));
    auto* background = qobject_cast<LuxBg*>(card->parentWidget());
    QVERIFY(background);
    // The call passed 10, 6, 4: the panel starts at 6 and the content is inset by 10 on the four
    // sides.
    QCOMPARE(background->panelTop, 6);
    QCOMPARE(background->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
    QCOMPARE(background->layout()->spacing(), 8);
    // findChildren() searches the whole tree, so a spare scroll area left anywhere under the page
    // would make this 2.
    QCOMPARE(page->findChildren<QScrollArea*>().size(), 1);
    // The header: back arrow, title, balancing spacer.
    QWidget* header = page->layout()->itemAt(0)->widget();
    QCOMPARE(header->height(), 56);
    QCOMPARE(title->objectName(), QStringLiteral("pageTitle"));
    // The cast relies on the title being made as an ElideLabel. fullText() is compared because the
    // label may show a shortened text at this width.
    QCOMPARE(static_cast<ElideLabel*>(title)->fullText(), QStringLiteral("Connection"));
    // No right-hand widget was passed, so a 48 by 48 placeholder holds the third place and keeps
    // the title centred against the back arrow.
    QCOMPARE(header->layout()->itemAt(2)->widget()->size(), QSize(48, 48));
    auto* back = header->findChild<QToolButton*>();
    back->click();
    QCOMPARE(rec.backs, 1);
    // Item 1 is the content between header and footer; its stretch gives it the spare height.
    QCOMPARE(static_cast<QBoxLayout*>(page->layout())->stretch(1), 1);
}

void TestPageScaffold::headerRightAndFooter()
{
    RecordingHost rec;
    // Both widgets start without a parent; being put into the page's layouts makes them its
    // children, so they are freed with it.
    auto* right = new QWidget;
    auto* footer = new QWidget;
    std::unique_ptr<QWidget> page(
        buildSubPage(rec.host, QString(), labelBody(1), footer, 10, 6, 4, nullptr, right, nullptr));
    QWidget* header = page->layout()->itemAt(0)->widget();
    // The widget passed in takes the place of the balancing spacer instead of being added beside
    // it.
    QCOMPARE(header->layout()->itemAt(2)->widget(), right);
    QCOMPARE(page->layout()->count(), 3);
    QCOMPARE(page->layout()->itemAt(2)->widget(), footer);
}

void TestPageScaffold::ownCardBecomesTheScrollingOne()
{
    RecordingHost rec;
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    LuxSheet* card = labelCard(3);
    box->addWidget(card);
    // An address that is compared and not followed. Unlike a null start value, it tells "left
    // alone" apart from "set to null".
    auto* marker = reinterpret_cast<QScrollArea*>(quintptr(1));
    QScrollArea* scroll = marker;
    std::unique_ptr<QWidget> page(buildSubPage(rec.host, QStringLiteral("Servers"), body, nullptr, 10, 6, 4,
                                               nullptr, nullptr, &scroll));
    QCOMPARE(scroll, marker); // not written for a card of the body's own
    // The card has to take the body's spare height, or its scroll area would have no room to grow.
    QCOMPARE(box->stretch(box->indexOf(card)), 1);
    // The three labels have left the card's own layout, which now holds the scroll area and
    // nothing else.
    QCOMPARE(card->layout()->count(), 1);
    auto* inner = qobject_cast<QScrollArea*>(card->layout()->itemAt(0)->widget());
    QVERIFY(inner);
    QCOMPARE(inner->objectName(), QStringLiteral("orvoSubScroll"));
    auto* innerLayout = static_cast<QVBoxLayout*>(inner->widget()->layout());
    QCOMPARE(innerLayout->spacing(), 3);
    QCOMPARE(innerLayout->contentsMargins(), QMargins());
    // Three moved labels plus the trailing stretch that keeps them at the top make 4.
    QCOMPARE(innerLayout->count(), 4);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(qobject_cast<QLabel*>(innerLayout->itemAt(i)->widget())->text(),
                 QStringLiteral("card %1").arg(i));
    QVERIFY(endsWithStretch(innerLayout));
    QCOMPARE(page->findChildren<QScrollArea*>().size(), 1); // the unused one is gone
    // The body brings its own card, so it sits directly on the background with no second card
    // between them.
    QVERIFY(qobject_cast<LuxBg*>(body->parentWidget()));
}

void TestPageScaffold::onlyTheFirstOfTwoCardsScrolls()
{
    RecordingHost rec;
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    LuxSheet* first = labelCard(2);
    LuxSheet* second = labelCard(2);
    box->addWidget(first);
    box->addWidget(second);
    std::unique_ptr<QWidget> page(
        buildSubPage(rec.host, QString(), body, nullptr, 10, 6, 4, nullptr, nullptr, nullptr));
    // The first card's rows were replaced by a scroll area, while the second still has its two
    // labels as direct items.
    QVERIFY(qobject_cast<QScrollArea*>(first->layout()->itemAt(0)->widget()));
    QCOMPARE(second->layout()->count(), 2);
    QVERIFY(qobject_cast<QLabel*>(second->layout()->itemAt(0)->widget()));
}

void TestPageScaffold::longTitleIsElided()
{
    RecordingHost rec;
    QLabel* title = nullptr;
    std::unique_ptr<QWidget> page(buildSubPage(rec.host,
                                               QStringLiteral("A very long title of a page that never fits"),
                                               labelBody(1), nullptr, 10, 6, 4, &title, nullptr, nullptr));
    // Elision needs a real width, so the page is sized and shown before the label's text is read.
    page->resize(380, 700);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    auto* label = static_cast<ElideLabel*>(title);
    QVERIFY(label->shownText() != label->fullText());
    // U+2026 is the single ellipsis character, not three full stops.
    QVERIFY(label->shownText().endsWith(QChar(0x2026)));
}

void TestPageScaffold::ensureTrailingStretch_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("added");
    QTest::newRow("plain list") << "plain" << true;
    QTest::newRow("ends with a stretch") << "stretch" << false;
    // The stretch belongs to a child widget's layout, yet it already takes the spare room, so a
    // second one is not wanted. Its factor is 2: a factor other than 1 counts as well.
    QTest::newRow("nested list with a stretch") << "nested" << false;
    QTest::newRow("a stretch of 0 counts for nothing") << "zero" << true;
    // A row layout is left as it was, even though it has no stretch at all.
    QTest::newRow("not a vertical layout") << "horizontal" << false;
}

void TestPageScaffold::ensureTrailingStretch()
{
    QFETCH(QString, shape);
    QFETCH(bool, added);
    QWidget page;
    QBoxLayout* layout = shape == QLatin1String("horizontal")
                             ? static_cast<QBoxLayout*>(new QHBoxLayout(&page))
                             : new QVBoxLayout(&page);
    layout->addWidget(new QLabel(QStringLiteral("row")));
    if (shape == QLatin1String("stretch")) layout->addStretch(1);
    if (shape == QLatin1String("zero")) layout->addStretch(0);
    if (shape == QLatin1String("nested")) {
        auto* inner = new QWidget;
        auto* innerLayout = new QVBoxLayout(inner);
        innerLayout->addStretch(2);
        layout->addWidget(inner);
    }
    // Counted before the call, since the shapes start with one or two items. The call needs its ::
    // because the bare name would find this slot, which takes no arguments.
    const int before = layout->count();
    ::ensureTrailingStretch(&page);
    QCOMPARE(layout->count(), before + (added ? 1 : 0));
    if (added) QVERIFY(endsWithStretch(layout));
}

void TestPageScaffold::emptyLayout_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("left");
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one") << 1 << 0;
    // Item 1 is a spacer, and clearing ends with it: label 0 and the spacer go, labels 2 and 3
    // stay, so 2 are left.
    QTest::newRow("four") << 4 << 2;
}

void TestPageScaffold::emptyLayout()
{
    QFETCH(int, items);
    QFETCH(int, left);
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    // A QPointer turns null when its label is destroyed, which makes the moment of deletion
    // visible.
    QList<QPointer<QLabel>> labels;
    for (int i = 0; i < items; ++i) {
        if (i == 1) {
            layout->addSpacing(14);
            continue;
        }
        labels << new QLabel(QString::number(i));
        layout->addWidget(labels.last());
    }
    ::emptyLayout(layout);
    QCOMPARE(layout->count(), left);
    if (items > 0) {
        QVERIFY(labels.first()); // deleted later, not at once
        // No event loop runs here, so the pending deleteLater() has to be delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!labels.first());
    }
    if (items == 4) QCOMPARE(qobject_cast<QLabel*>(layout->itemAt(0)->widget())->text(), QStringLiteral("2"));
}

void TestPageScaffold::pageHeader_data()
{
    QTest::addColumn<int>("back");
    QTest::addColumn<QString>("title");
    // The back column is the page index to return to; -1 asks for a header without a button.
    QTest::newRow("with back") << 0 << QStringLiteral("Settings");
    QTest::newRow("long title") << 0
                                << QStringLiteral("Settings of everything that there is and was and will be");
    QTest::newRow("no back") << -1 << QStringLiteral("Settings");
}

void TestPageScaffold::pageHeader()
{
    QFETCH(int, back);
    QFETCH(QString, title);
    RecordingHost rec;
    std::unique_ptr<QWidget> header(::pageHeader(rec.host, title, back));
    QCOMPARE(header->height(), 56);
    auto* label = header->findChild<QLabel*>(QStringLiteral("pageTitle"));
    // Measured in the title's own font: the text, shortened or not, has to fit into 284 px.
    QVERIFY(QFontMetrics(refFont(18, 600, 0)).horizontalAdvance(label->text()) <= 284);
    // "Settings" has 8 characters and must come through unchanged; the long title has far more
    // than 20 and must differ.
    QCOMPARE(label->text() == title, title.size() < 20);
    auto* button = header->findChild<QToolButton*>();
    QCOMPARE(button != nullptr, back >= 0);
    if (button) {
        button->click();
        QCOMPARE(rec.backs, 1);
        // The button brings its own padding, so the margins are 4; without it the title itself
        // needs 16 at the sides.
        QCOMPARE(header->layout()->contentsMargins(), QMargins(4, 4, 4, 4));
    } else {
        QCOMPARE(header->layout()->contentsMargins(), QMargins(16, 0, 16, 0));
    }
}

QTEST_MAIN(TestPageScaffold)
#include "test-page-scaffold.moc"
