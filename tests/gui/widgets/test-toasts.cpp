// Toasts and the yes/no question: their looks, size and place, the fades,
// stacking, and how the question is answered.
#include "gui/base/theme-engine.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/toasts.h"
#include "recording-host.h"
#include "widget-test-support.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTest>

namespace {

// Looks at direct children only, because a question card holds frames of its own that would be
// taken for cards. The list follows the order of creation, so a newer card comes later.
QList<QFrame*> cardsOf(QWidget* window)
{
    return window->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
}

// A card can own a finished fade beside a current one, so only a running animation counts. Gives
// null when nothing is fading.
QPropertyAnimation* runningFade(QFrame* card)
{
    for (QPropertyAnimation* animation : card->findChildren<QPropertyAnimation*>()) {
        if (animation->state() == QAbstractAnimation::Running) return animation;
    }
    return nullptr;
}

// The answer rows are told from other frames by their minimum height of 56. The tests rely on
// their order: yes first, then no.
QList<QFrame*> questionRows(QFrame* card)
{
    QList<QFrame*> rows;
    for (QFrame* frame : card->findChildren<QFrame*>()) {
        if (frame->minimumHeight() == 56) rows << frame;
    }
    return rows;
}

} // namespace

class TestToasts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(WidgetTest::loadFonts()); }
    void cleanup() { WidgetTest::setTheme(false); }
    void looks_data();
    void looks();
    void width_data();
    void width();
    void fadesInAndOut();
    void shortDurationFadesOutFromFull();
    void toastsStack();
    void resizeLeavesItAlone();
    void questionAnswers_data();
    void questionAnswers();
    void emptyCallbacksOnlyRemove();
};

void TestToasts::looks_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("accent");
    QTest::addColumn<QString>("dot"); // empty: none
    QTest::newRow("plain") << false << false << paletteColor(kAccentLight).name();
    QTest::newRow("error") << true << false << QStringLiteral("#E75C5C");
    QTest::newRow("accent") << false << true << QString();
    // With both flags set the card looks like a plain accent one: gradient background, dark text
    // and no dot.
    QTest::newRow("accent wins over error") << true << true << QString();
}

void TestToasts::looks()
{
    QFETCH(bool, error);
    QFETCH(bool, accent);
    QFETCH(QString, dot);
    RecordingHost rec;
    QFrame* card = makeToast(rec.window.get(), QStringLiteral("Copied"), error, accent);
    QVERIFY(!card->isVisible());
    QCOMPARE(card->parentWidget(), rec.window.get());
    QCOMPARE(card->layout()->contentsMargins(), QMargins(16, 12, 16, 12));
    QCOMPARE(card->styleSheet().contains(QLatin1String("qlineargradient")), accent);
    if (!accent) QVERIFY(card->styleSheet().contains(paletteColor(kBgPanel).name()));
    QLabel* dotLabel = nullptr;
    QLabel* text = nullptr;
    // The dot is a label without text, which is what tells the two labels apart here.
    for (QLabel* label : card->findChildren<QLabel*>())
        (label->text().isEmpty() ? dotLabel : text) = label;
    // Checks both ways: a dot where a colour is expected, and none where the column is empty.
    QCOMPARE(dotLabel != nullptr, !dot.isEmpty());
    if (dotLabel) {
        QCOMPARE(dotLabel->size(), QSize(8, 8));
        QVERIFY(dotLabel->styleSheet().contains(dot));
    }
    QVERIFY(text->wordWrap());
    QCOMPARE(text->alignment(), Qt::AlignCenter);
    QVERIFY(
        text->styleSheet().contains(accent ? QStringLiteral("#0A0A0B") : paletteColor(kTextPrimary).name()));
}

void TestToasts::width_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("cardWidth");
    // The card leaves 32 pixels of the window's width free: 380 - 32 = 348 and 100 - 32 = 68. At
    // 700 that would be 668, so the limit of 520 applies.
    QTest::newRow("the usual window") << 380 << 348;
    QTest::newRow("wide window: at most 520") << 700 << 520;
    QTest::newRow("narrow window") << 100 << 68;
}

void TestToasts::width()
{
    QFETCH(int, windowWidth);
    QFETCH(int, cardWidth);
    RecordingHost rec;
    rec.window->resize(windowWidth, 600);
    showToast(rec.host, QStringLiteral("Reboot command sent"), 4000, false, true);
    QFrame* card = cardsOf(rec.window.get()).first();
    QCOMPARE(card->width(), cardWidth);
    // Centred both ways: in the 700 wide window the 520 wide card starts at (700 - 520) / 2 = 90.
    QCOMPARE(card->pos(), QPoint((windowWidth - cardWidth) / 2, (600 - card->height()) / 2));
    // A toast must not block what lies beneath it, so clicks pass through, unlike with a question.
    QVERIFY(card->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void TestToasts::fadesInAndOut()
{
    RecordingHost rec;
    showToast(rec.host, QStringLiteral("Server cleared"), 30, false, true);
    QPointer<QFrame> card = cardsOf(rec.window.get()).first();
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(card->graphicsEffect());
    QVERIFY(effect);
    // Read before the event loop has run, so the card is still fully transparent.
    QCOMPARE(effect->opacity(), 0.0);
    QPropertyAnimation* fadeIn = runningFade(card);
    QCOMPARE(fadeIn->duration(), 150);
    QCOMPARE(fadeIn->endValue().toDouble(), 1.0);
    // Jumps to the end of the fade-in instead of waiting. That also stops it, so the next
    // runningFade() can only find the fade-out.
    fadeIn->setCurrentTime(150);
    QCOMPARE(effect->opacity(), 1.0);
    // The duration is up: the window's filter comes off, then it fades out.
    QTRY_COMPARE(rec.detached.size(), 1);
    QCOMPARE(rec.detached.first(), card.data());
    QPropertyAnimation* fadeOut = runningFade(card);
    QVERIFY(fadeOut);
    QCOMPARE(fadeOut->endValue().toDouble(), 0.0);
    fadeOut->setCurrentTime(150);
    // The end of the fade-out only schedules the card's deletion. Deferred deletes wait for the
    // event loop, so they are delivered here by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(card.isNull());
}

void TestToasts::shortDurationFadesOutFromFull()
{
    RecordingHost rec;
    // With a duration of 0 the time is up while the fade-in of 150 ms is still under way.
    showToast(rec.host, QStringLiteral("Checking for updates…"), 0, false, false);
    QPointer<QFrame> card = cardsOf(rec.window.get()).first();
    QTRY_COMPARE(rec.detached.size(), 1);
    const QList<QPropertyAnimation*> animations = card->findChildren<QPropertyAnimation*>();
    int running = 0;
    for (QPropertyAnimation* animation : animations) {
        if (animation->state() != QAbstractAnimation::Running) continue;
        ++running;
        // The fade-out starts from full opacity, even though the fade-in had not got that far.
        QCOMPARE(animation->startValue().toDouble(), 1.0);
    }
    QCOMPARE(running, 1); // the fade-in no longer pulls the other way
}

void TestToasts::toastsStack()
{
    RecordingHost rec;
    showToast(rec.host, QStringLiteral("First"), 4000, false, false);
    showToast(rec.host, QStringLiteral("A second toast with a text long enough to take two or three lines"),
              4000, true, false);
    const QList<QFrame*> cards = cardsOf(rec.window.get());
    QCOMPARE(cards.size(), 2);
    const QObjectList order = rec.window->children();
    QVERIFY(order.indexOf(cards.at(1)) > order.indexOf(cards.at(0))); // the newer one on top
    // The text wraps within the card's limited width, so a longer one makes the card taller and
    // not wider.
    QVERIFY(cards.at(1)->height() > cards.at(0)->height());
    // Each card is centred by itself in the 760 high window, so a second toast lies over the first
    // and is not laid out below it.
    for (QFrame* card : cards)
        QCOMPARE(card->y(), (760 - card->height()) / 2);
}

void TestToasts::resizeLeavesItAlone()
{
    RecordingHost rec;
    showToast(rec.host, QStringLiteral("Copied"), 4000, false, true);
    QFrame* card = cardsOf(rec.window.get()).first();
    const QRect before = card->geometry();
    // The place is worked out once, when the toast is shown. In the taller window it keeps its old
    // position and is no longer centred.
    rec.window->resize(380, 800);
    QCOMPARE(card->geometry(), before);
}

void TestToasts::questionAnswers_data()
{
    QTest::addColumn<QString>("answer"); // "yes", "no", "timeout", "yes twice"
    QTest::addColumn<int>("yes");
    QTest::addColumn<int>("no");
    // QtTest stores a plain string literal as a QString, which is why these match the column's
    // type.
    QTest::newRow("yes") << "yes" << 1 << 0;
    QTest::newRow("no") << "no" << 0 << 1;
    QTest::newRow("time-out runs no") << "timeout" << 0 << 1;
    QTest::newRow("a second tap before the card goes") << "yes twice" << 1 << 0;
}

void TestToasts::questionAnswers()
{
    QFETCH(QString, answer);
    RecordingHost rec;
    int yes = 0;
    int no = 0;
    // 60000 ms is far longer than the case runs, so only a tap can answer there. With 20 ms nobody
    // taps and the time-out has to.
    const int timeout = answer == QLatin1String("timeout") ? 20 : 60000;
    showQuestion(
        rec.host, QStringLiteral("Reset all ORVO settings?"), timeout, [&yes] { ++yes; }, [&no] { ++no; });
    QPointer<QFrame> card = cardsOf(rec.window.get()).first();
    // The question needs the mouse for its two rows.
    QVERIFY(!card->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QList<QFrame*> rows = questionRows(card);
    QCOMPARE(rows.size(), 2);
    if (answer.startsWith(QLatin1String("yes"))) rec.click(rows.at(0));
    // The row pointers are still good here because the card is not deleted within the first tap.
    // The second tap reaches the same row and must not run the callback again.
    if (answer == QLatin1String("yes twice")) rec.click(rows.at(0));
    if (answer == QLatin1String("no")) rec.click(rows.at(1));
    QTRY_VERIFY(card.isNull()); // at once: no fade-out
    QTEST(yes, "yes");
    QTEST(no, "no");
}

// Takes both ways a question can end, the time-out and a tap, since neither may call through an
// empty callback.
void TestToasts::emptyCallbacksOnlyRemove()
{
    RecordingHost rec;
    showQuestion(rec.host, QStringLiteral("Connect anyway?"), 20, nullptr, nullptr);
    QPointer<QFrame> card = cardsOf(rec.window.get()).first();
    QTRY_VERIFY(card.isNull());
    showQuestion(rec.host, QStringLiteral("Connect anyway?"), 60000, nullptr, nullptr);
    // The first card is gone by now, so the first one in the list is the new question.
    card = cardsOf(rec.window.get()).first();
    rec.click(questionRows(card).at(0));
    QTRY_VERIFY(card.isNull());
}

QTEST_MAIN(TestToasts)
#include "test-toasts.moc"
