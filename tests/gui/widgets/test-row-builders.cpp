// The row, card and field builders: what they build, what they register with
// the window, and how a row's labels follow its width.
#include "gui/base/process-state.h"
#include "gui/base/theme-engine.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/widget-theme.h"
#include "recording-host.h"
#include "widget-test-support.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <climits>

namespace {

// Keeps only labels that carry text, so icons, chevrons and empty captions drop out. Callers take
// first() as the title, which holds because findChildren lists the title ahead of the subtitle. An
// empty title would drop out too, and first() would then give another label or assert on an empty
// list.
QList<QLabel*> textLabels(QFrame* row)
{
    QList<QLabel*> labels;
    for (QLabel* label : row->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) labels << label;
    }
    return labels;
}

QPixmap anIcon()
{
    return makeIcon(IconShield, Qt::white, 24);
}

} // namespace

// Qt Test calls the private slots in order of declaration and pairs each function with the one of
// the same name ending in _data, whose rows it runs one at a time. Rows are mostly built against a
// RecordingHost, which records what a builder registers so that a test can fire the click or
// relayout itself.
class TestRowBuilders : public QObject
{
    Q_OBJECT
private slots:
    // If this check fails, Qt Test runs none of the test functions, so no label is measured with a
    // substitute font.
    void initTestCase() { QVERIFY(WidgetTest::loadFonts()); }
    void cleanup();
    void rowParts_data();
    void rowParts();
    void titleColours_data();
    void titleColours();
    void trailingStyles();
    void textWidths_data();
    void textWidths();
    void labelsFollowTheWidth();
    void labelsShrinkBack();
    void subtitleUnderItsTitle();
    void myanmarTitle();
    void rightToLeftTitle();
    void dropdownRow();
    void fieldRow_data();
    void fieldRow();
    void cards();
    void chevronSlots();
    void installRowFilter_data();
    void installRowFilter();
};

// Runs after each test function and each data row, even when a failed check has returned early.
// Tests such as rightToLeftTitle and myanmarTitle change process-wide settings and don't undo them
// themselves, so they count on this.
void TestRowBuilders::cleanup()
{
    WidgetTest::setTheme(false);
    OrvoUi::resetProcessState();
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

void TestRowBuilders::rowParts_data()
{
    QTest::addColumn<bool>("icon");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("clickable");
    QTest::newRow("bare") << false << QString() << false;
    QTest::newRow("icon and subtitle, clickable") << true << QStringLiteral("Sub") << true;
    QTest::newRow("subtitle only") << false << QStringLiteral("Sub") << false;
}

void TestRowBuilders::rowParts()
{
    QFETCH(bool, icon);
    QFETCH(QString, subtitle);
    QFETCH(bool, clickable);
    RecordingHost rec;
    int clicks = 0;
    // A marker address that is compared but never dereferenced. It shows that makeRow leaves the
    // caller's pointer alone when there is no subtitle; a null start value could not tell
    // "untouched" from "set to null".
    auto* untouched = reinterpret_cast<QLabel*>(quintptr(1));
    QLabel* subtitleOut = untouched;
    std::function<void()> onClick;
    // Without this assignment the std::function stays empty, which is how a caller asks for a row
    // that can't be clicked. Such a row must register no action and keep the arrow cursor.
    if (clickable) onClick = [&clicks] { ++clicks; };
    QFrame* row = makeRow(rec.host, icon ? anIcon() : QPixmap(), QStringLiteral("Title"), subtitle, nullptr,
                          onClick, Qt::white, &subtitleOut);
    // Declared after rec, so the row is destroyed first and the host outlives it.
    std::unique_ptr<QFrame> owner(row);
    QCOMPARE(row->minimumHeight(), 56);
    QCOMPARE(row->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    // The right margin is the full 16 because this row has no trailing widget; chevronSlots covers
    // the case where it shrinks.
    QCOMPARE(row->layout()->contentsMargins(), QMargins(16, 12, 16, 12));
    auto* first = qobject_cast<QLabel*>(row->layout()->itemAt(0)->widget());
    QCOMPARE(first != nullptr, icon); // the icon label, else the text column comes first
    if (icon) QCOMPARE(first->size(), QSize(24, 24));
    QCOMPARE(textLabels(row).size(), subtitle.isEmpty() ? 1 : 2);
    if (subtitle.isEmpty())
        QCOMPARE(subtitleOut, untouched);
    else
        QCOMPARE(subtitleOut->text(), subtitle);
    QCOMPARE(rec.hasAction(row), clickable);
    QCOMPARE(row->cursor().shape(), clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QCOMPARE(rec.relayouts.size(), 1); // always, to follow the width
    if (clickable) {
        QVERIFY(rec.click(row));
        QCOMPARE(clicks, 1);
    }
}

void TestRowBuilders::titleColours_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<bool>("plainRow");
    QTest::addColumn<QColor>("given");
    QTest::addColumn<QColor>("shown");
    for (const bool light : {false, true}) {
        // tc() answers for the current theme, so the theme must be set before the expected colours
        // are worked out.
        WidgetTest::setTheme(light);
        const QColor white = tc(QColor(250, 250, 250));
        const QColor soft = tc(QColor(228, 228, 231));
        const char* theme = light ? "light" : "dark";
        QTest::addRow("%s: makeRow softens the white", theme) << light << false << white << soft;
        QTest::addRow("%s: clickRow keeps it", theme) << light << true << white << white;
        // The red is expected exactly as passed in, without going through tc(), so only the white
        // title is adapted.
        QTest::addRow("%s: other colours as given", theme)
            << light << false << QColor(231, 92, 92) << QColor(231, 92, 92);
    }
    // The whole table is built before its first row runs, and cleanup() has not been called by
    // then, so the loop's last theme, light, has to be undone here.
    WidgetTest::setTheme(false);
}

void TestRowBuilders::titleColours()
{
    QFETCH(bool, light);
    QFETCH(bool, plainRow);
    QFETCH(QColor, given);
    QFETCH(QColor, shown);
    // Repeated here because building the table left the dark theme set. It must come before the
    // row is built, as the title takes its colour then.
    WidgetTest::setTheme(light);
    RecordingHost rec;
    std::unique_ptr<QFrame> row(
        plainRow ? clickRow(rec.host, QStringLiteral("T"), QString(), nullptr, nullptr, given)
                 : makeRow(rec.host, QPixmap(), QStringLiteral("T"), QString(), nullptr, nullptr, given));
    QLabel* title = textLabels(row.get()).first();
    QCOMPARE(textColor(title), shown);
}

void TestRowBuilders::trailingStyles()
{
    RecordingHost rec;
    QLabel* chevron = chevronSlot();
    // Taken before makeRow sees the label, to prove later that a chevron with a style sheet of its
    // own keeps it.
    const QString own = chevron->styleSheet();
    auto* bareChevron = new QLabel;
    // Has the chevron's object name but no style sheet. Together the three labels pin the rule in
    // makeRow: a chevronSlot without a sheet gets the transparent one, one with a sheet keeps it,
    // and a label with another name is left alone.
    bareChevron->setObjectName(QStringLiteral("chevronSlot"));
    auto* other = new QLabel(QStringLiteral("x"));
    std::unique_ptr<QFrame> a(
        makeRow(rec.host, QPixmap(), QStringLiteral("a"), {}, chevron, nullptr, Qt::white));
    std::unique_ptr<QFrame> b(
        makeRow(rec.host, QPixmap(), QStringLiteral("b"), {}, bareChevron, nullptr, Qt::white));
    std::unique_ptr<QFrame> c(
        makeRow(rec.host, QPixmap(), QStringLiteral("c"), {}, other, nullptr, Qt::white));
    QCOMPARE(chevron->styleSheet(), own);
    QCOMPARE(bareChevron->styleSheet(), QStringLiteral("background:transparent;border:none;"));
    QCOMPARE(other->styleSheet(), QString());
    auto* plainTrailing = new QLabel(QStringLiteral("y"));
    // Unlike makeRow, clickRow replaces the trailing label's style sheet whatever its name, so the
    // red must be gone afterwards.
    plainTrailing->setStyleSheet(QStringLiteral("color:red;"));
    std::unique_ptr<QFrame> d(clickRow(rec.host, QStringLiteral("d"), {}, plainTrailing, nullptr, Qt::white));
    QCOMPARE(plainTrailing->styleSheet(), QStringLiteral("background:transparent;border:none;"));
    QCOMPARE(d->layout()->itemAt(1)->alignment(), Qt::AlignVCenter);
}

void TestRowBuilders::textWidths_data()
{
    // A trailing width of -1 means no trailing widget, and then no gap is taken off for one
    // either. For makeRow, 360 less margins of 2 x 16 gives 328, an icon takes 32 more to give
    // 296, and a 48 px chevron takes 56 to give 240.
    QTest::addColumn<bool>("plainRow");
    QTest::addColumn<int>("rowWidth");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<int>("trailing");
    QTest::addColumn<int>("textWidth");
    QTest::newRow("makeRow, bare") << false << 360 << false << -1 << 328;
    QTest::newRow("makeRow, icon") << false << 360 << true << -1 << 296;
    QTest::newRow("makeRow, icon and chevron") << false << 360 << true << 48 << 240;
    // 100 - 32 - 32 - 56 would be -20, so the floor of 40 px applies.
    QTest::newRow("makeRow, too narrow") << false << 100 << true << 48 << 40;
    QTest::newRow("clickRow, bare") << true << 360 << false << -1 << 344;
    // clickRow takes 16 px off the row and 14 px beside the trailing widget: 360 - 16 - 48 - 14 =
    // 282.
    QTest::newRow("clickRow, chevron") << true << 360 << false << 48 << 282;
    QTest::newRow("clickRow, too narrow") << true << 50 << false << 48 << 40;
}

void TestRowBuilders::textWidths()
{
    QFETCH(bool, plainRow);
    QFETCH(int, rowWidth);
    QFETCH(bool, icon);
    QFETCH(int, trailing);
    QFETCH(int, textWidth);
    QCOMPARE(plainRow ? clickRowTextWidth(rowWidth, trailing) : makeRowTextWidth(rowWidth, icon, trailing),
             textWidth);
}

void TestRowBuilders::labelsFollowTheWidth()
{
    RecordingHost rec;
    const QString longText = QStringLiteral("Internet access is blocked if the VPN disconnects unexpectedly, "
                                            "until it is back or you turn this off");
    QLabel* subtitle = nullptr;
    std::unique_ptr<QFrame> row(makeRow(
        rec.host, anIcon(), QStringLiteral("Soft KillSwitch"), longText, chevronSlot(), [] {}, Qt::white,
        &subtitle));
    // A fresh label measures without the minimum height the row gave the other.
    QLabel probe(longText);
    // The probe needs the subtitle's font and word wrap, or its heightForWidth would not be
    // comparable; without wrap a QLabel returns -1.
    probe.setFont(subtitle->font());
    probe.setWordWrap(true);
    int previous = 0;
    // The text widths come to 252, 92 and 52 px. The last is the 40 px floor plus 12. Each step
    // must wrap the text onto more lines, as the check below asks for a strict increase.
    for (const int width : {360, 200, 60}) {
        row->resize(width, 56);
        // The row follows its width through the callback it registered with the host, so the test
        // fires that by hand after each resize.
        rec.relayout(row.get());
        // The chevron's row keeps 12 px less on its right for the text.
        const int text = makeRowTextWidth(width, true, 48) + 12;
        QCOMPARE(subtitle->minimumHeight(), probe.heightForWidth(text));
        QVERIFY(subtitle->minimumHeight() > previous);
        previous = subtitle->minimumHeight();
    }
}

// A first guess at a narrow width must not leave its height behind.
void TestRowBuilders::labelsShrinkBack()
{
    RecordingHost rec;
    const QString text = QStringLiteral("Follows the desktop's app theme");
    QLabel* subtitle = nullptr;
    std::unique_ptr<QFrame> row(makeRow(
        rec.host, QPixmap(), QStringLiteral("System"), text, valueCaption({}), [] {}, Qt::white, &subtitle));
    QLabel probe(text);
    probe.setFont(subtitle->font());
    probe.setWordWrap(true);
    // Starts at the largest int so the first pass holds for whatever height comes out.
    int previous = INT_MAX;
    // Narrow first, the reverse of labelsFollowTheWidth. At 60 px the text gets the 40 px floor,
    // since the margins alone leave 28. A minimum height that could only grow would keep that tall
    // value at 360.
    for (const int width : {60, 200, 360}) {
        row->resize(width, 56);
        rec.relayout(row.get());
        // Relies on the trailing caption being the row's last label. It is empty, so its width is
        // read from the size hint instead of being written in as a number.
        const int trailing = row->findChildren<QLabel*>().last()->sizeHint().width();
        QCOMPARE(subtitle->minimumHeight(), probe.heightForWidth(makeRowTextWidth(width, false, trailing)));
        QVERIFY(subtitle->minimumHeight() <= previous);
        previous = subtitle->minimumHeight();
    }
    // At 360 px the text fits on one line, so the minimum height must be back to a single line of
    // the font.
    QCOMPARE(previous, QFontMetrics(subtitle->font()).height());
}

// In a laid-out list the subtitle follows its title, whatever the trailing
// widget's size before its first layout.
void TestRowBuilders::subtitleUnderItsTitle()
{
    RecordingHost rec;
    QLabel* subtitle = nullptr;
    // No unique_ptr here: the layout below gives the row to list as a child, and list deletes it.
    QFrame* row = makeRow(
        rec.host, QPixmap(), QStringLiteral("System"), QStringLiteral("Follows the desktop's app theme"),
        valueCaption({}), [] {}, Qt::white, &subtitle);
    QWidget list;
    list.resize(360, 400);
    auto* box = new QVBoxLayout(&list);
    box->addWidget(row);
    // Takes up the spare height of the 400 px list, so the row is not stretched or centred in it.
    box->addStretch(1);
    list.show();
    QApplication::processEvents();
    rec.relayout(row);
    // Layout work arrives through posted events, so this polls until the height settles instead of
    // checking once.
    QTRY_VERIFY(subtitle->height() <= QFontMetrics(subtitle->font()).height() + 2);
    const QLabel* title = textLabels(row).first();
    // bottom() is the last pixel row inside the title, so a difference of 8 means 7 px of space
    // between the labels.
    QVERIFY(subtitle->y() - title->geometry().bottom() <= 8);
}

void TestRowBuilders::myanmarTitle()
{
    RecordingHost rec;
    // Set before the rows are built, since the title's font is chosen during the build.
    OrvoUi::setMyanmarFamily(QStringLiteral("Noto Sans Myanmar"));
    std::unique_ptr<QFrame> burmese(
        makeRow(rec.host, QPixmap(), QString::fromUtf8("မြန်မာ"), {}, nullptr, nullptr, Qt::white));
    std::unique_ptr<QFrame> latin(
        makeRow(rec.host, QPixmap(), QStringLiteral("English"), {}, nullptr, nullptr, Qt::white));
    QLabel* title = textLabels(burmese.get()).first();
    // family() returns the family that was asked for, not the one matched on the system, so this
    // checks the choice and not whether the font is installed.
    QCOMPARE(title->font().family(), QStringLiteral("Noto Sans Myanmar"));
    QCOMPARE(title->font().pixelSize(), 15);
    QVERIFY(textLabels(latin.get()).first()->font().family() != QStringLiteral("Noto Sans Myanmar"));
}

void TestRowBuilders::rightToLeftTitle()
{
    RecordingHost rec;
    std::unique_ptr<QFrame> ltr(
        makeRow(rec.host, QPixmap(), QStringLiteral("a"), {}, nullptr, nullptr, Qt::white));
    // Only rows built after this line are affected. The first row is checked after the switch as
    // well, and must keep its left alignment.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    std::unique_ptr<QFrame> rtl(
        makeRow(rec.host, QPixmap(), QStringLiteral("a"), {}, nullptr, nullptr, Qt::white));
    // AlignAbsolute stops Qt from mirroring left and right by layout direction, so the builder has
    // to pick the side itself.
    QCOMPARE(textLabels(ltr.get()).first()->alignment(),
             Qt::AlignVCenter | Qt::AlignAbsolute | Qt::AlignLeft);
    QCOMPARE(textLabels(rtl.get()).first()->alignment(),
             Qt::AlignVCenter | Qt::AlignAbsolute | Qt::AlignRight);
}

void TestRowBuilders::dropdownRow()
{
    RecordingHost rec;
    ElideLabel* value = nullptr;
    int clicks = 0;
    std::unique_ptr<QFrame> row(
        makeDropdownRow(rec.host, QStringLiteral("Server"), &value, [&clicks] { ++clicks; }));
    QCOMPARE(row->objectName(), QStringLiteral("ddRow"));
    QVERIFY(row->testAttribute(Qt::WA_StyledBackground));
    QCOMPARE(row->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(value->fullText(), QStringLiteral("—"));
    QCOMPARE(value->font().pixelSize(), 15);
    QVERIFY(rec.click(row.get()));
    QCOMPARE(clicks, 1);
    // No relayout callback is registered, unlike in makeRow.
    QVERIFY(rec.relayouts.isEmpty());
    auto* chevron = qobject_cast<QLabel*>(row->layout()->itemAt(1)->widget());
    QCOMPARE(chevron->size(), QSize(48, 48));
    // The chevron lets mouse events through, so a press on it reaches the row underneath.
    QVERIFY(chevron->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void TestRowBuilders::fieldRow_data()
{
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("applied");
    // 0 leaves QLineEdit's own default limit of 32767 in place; passing it on as a limit would
    // block all typing.
    QTest::newRow("no limit") << 0 << 32767;
    QTest::newRow("five") << 5 << 5;
}

void TestRowBuilders::fieldRow()
{
    QFETCH(int, maxLength);
    QFETCH(int, applied);
    RecordingHost rec;
    QLineEdit* edit = nullptr;
    std::unique_ptr<QFrame> frame(makeFieldRow(rec.host, QStringLiteral("Port"), &edit, maxLength));
    QCOMPARE(frame->objectName(), QStringLiteral("portField"));
    QCOMPARE(frame->height(), 64);
    QCOMPARE(frame->maximumHeight(), 64);
    QVERIFY(edit && frame->isAncestorOf(edit));
    QCOMPARE(edit->maxLength(), applied);
    QCOMPARE(rec.focus.size(), 1);
    // The pair ties the edit to its frame, the edit first.
    QCOMPARE(rec.focus.first().first.data(), edit);
    QCOMPARE(rec.focus.first().second.data(), frame.get());
}

void TestRowBuilders::cards()
{
    std::unique_ptr<QFrame> info(makeInfoCard(QStringLiteral("Sites listed here bypass the tunnel.")));
    auto* icon = qobject_cast<QLabel*>(info->layout()->itemAt(0)->widget());
    QCOMPARE(icon->size(), QSize(24, 24));
    QCOMPARE(info->layout()->itemAt(0)->alignment(), Qt::AlignTop);
    auto* text = qobject_cast<QLabel*>(info->layout()->itemAt(1)->widget());
    QVERIFY(text->wordWrap());
    // The text takes the spare width and the icon stays at its own size.
    QCOMPARE(static_cast<QBoxLayout*>(info->layout())->stretch(1), 1);

    auto* content = new QLabel(QStringLiteral("Plan"));
    std::unique_ptr<QFrame> badged(wrapBadgeCard(content, QStringLiteral("Recommended"), 120));
    QCOMPARE(badged->minimumHeight(), 120);
    QCOMPARE(badged->layout()->count(), 2);
    QCOMPARE(qobject_cast<QLabel*>(badged->layout()->itemAt(0)->widget())->text(),
             QStringLiteral("Recommended"));
    QCOMPARE(badged->layout()->itemAt(0)->alignment(), Qt::AlignLeft);
    QCOMPARE(badged->layout()->itemAt(1)->widget(), content);
    QVERIFY(badged->styleSheet().contains(paletteColor(kBgPanelAlt).name()));
    // An empty badge text adds no badge label at all, so the content is the only item.
    std::unique_ptr<QFrame> plain(wrapBadgeCard(new QLabel, QString(), 0));
    QCOMPARE(plain->layout()->count(), 1);
    QCOMPARE(plain->minimumHeight(), 0);

    std::unique_ptr<QLabel> value(valueCaption(QStringLiteral("English")));
    QCOMPARE(value->font().pixelSize(), 14);
    QCOMPARE(textColor(value.get()), tc(QColor(0xA1, 0xA1, 0xAA)));
}

void TestRowBuilders::chevronSlots()
{
    std::unique_ptr<QLabel> big(chevronSlot());
    std::unique_ptr<QLabel> small(chevronSlotSmall());
    QCOMPARE(big->size(), QSize(48, 48));
    QCOMPARE(small->size(), QSize(28, 28));
    for (QLabel* label : {big.get(), small.get()}) {
        QCOMPARE(label->objectName(), QStringLiteral("chevronSlot"));
        QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!label->pixmap().isNull());
    }
    QCOMPARE(big->pixmap().size(), QSize(24, 24));
    QCOMPARE(small->pixmap().size(), QSize(16, 16));
    QVERIFY(big->testAttribute(Qt::WA_StyledBackground));
    QVERIFY(big->styleSheet().contains(QLatin1String("[pressed=\"true\"]")));
    QVERIFY(!small->styleSheet().contains(QLatin1String("[pressed=\"true\"]")));
    // A row ends a chevron's icon, not its slot, where toggles and values end.
    QCOMPARE(chevronInset(big.get()), 12);
    QCOMPARE(chevronInset(small.get()), 6);
    std::unique_ptr<QLabel> value(valueCaption(QStringLiteral("English")));
    QCOMPARE(chevronInset(value.get()), 0);
    QCOMPARE(chevronInset(nullptr), 0);
    RecordingHost rec;
    std::unique_ptr<QFrame> chevronRow(makeRow(
        rec.host, QPixmap(), QStringLiteral("a"), {}, chevronSlot(), [] {}, Qt::white));
    std::unique_ptr<QFrame> valueRow(makeRow(
        rec.host, QPixmap(), QStringLiteral("a"), {}, valueCaption({}), [] {}, Qt::white));
    QCOMPARE(chevronRow->layout()->contentsMargins().right(), 16 - 12);
    QCOMPARE(valueRow->layout()->contentsMargins().right(), 16);
    // Inside content that pads itself, the row gives up its own margin, never below 0.
    fitRowIntoPadding(valueRow.get(), 16);
    fitRowIntoPadding(chevronRow.get(), 16);
    // Only the right margin changes: 16 - 16 = 0 for the value row. The chevron row had 4 left,
    // and 4 - 16 is held at 0.
    QCOMPARE(valueRow->layout()->contentsMargins(), QMargins(16, 12, 0, 12));
    QCOMPARE(chevronRow->layout()->contentsMargins().right(), 0);
    // Passing null must do nothing; reaching the end without a crash is the check.
    fitRowIntoPadding(nullptr, 16);
}

void TestRowBuilders::installRowFilter_data()
{
    QTest::addColumn<QList<int>>("heights"); // 0: a plain widget, not a frame
    QTest::addColumn<QList<bool>>("named");
    // The test adds a stretch to each layout, so even this one holds an item that has no widget,
    // which the filter must skip.
    QTest::newRow("empty layout") << QList<int>{} << QList<bool>{};
    QTest::newRow("rows around a 1 px line") << QList<int>{56, 1, 56} << QList<bool>{true, false, true};
    QTest::newRow("a 2 px line and a widget") << QList<int>{2, 0, 64} << QList<bool>{false, false, true};
}

void TestRowBuilders::installRowFilter()
{
    QFETCH(QList<int>, heights);
    QFETCH(QList<bool>, named);
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    QList<QWidget*> items;
    for (const int h : heights) {
        QWidget* item = h == 0 ? new QWidget : new QFrame;
        // The maximum height is what tells a thin separator line from a row: frames of 1 or 2 px
        // stay unnamed, those of 56 or 64 px get the name.
        if (h > 0) item->setMaximumHeight(h);
        layout->addWidget(item);
        items << item;
    }
    layout->addStretch();
    // The call below needs the leading :: because this class has a slot of the same name, which
    // would hide the free function.
    QObject filter;
    ::installRowFilter(&filter, layout);
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(items.at(i)->objectName() == QLatin1String("orvoRow"), named.at(i));
}

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestRowBuilders)
#include "test-row-builders.moc"
