/*
 * Checks that WrapLabel gives the same height for a width as an ordinary QLabel, before and after
 * something that affects its layout changes. Each data row carries a function that alters the
 * label; the test asks for several heights, applies the change and asks again, with plainHeight as
 * the reference.
 */
#include "gui/widgets/wrap-label.h"
#include "widget-test-support.h"

#include <QTest>

#include <functional>

namespace {

const QString kText = QStringLiteral("Insert the key, add a configuration file or scan the QR-code");

// The height a fresh plain label gives with `label`'s text, font and margins.
int plainHeight(const WrapLabel& label, int width)
{
    // Built anew on each call, so no height from an earlier call can slip into the reference.
    QLabel plain(label.text());
    plain.setStyleSheet(label.styleSheet());
    // The label is never shown, so the style sheet has to be applied by hand before measuring, or
    // its padding would not count.
    plain.ensurePolished();
    plain.setWordWrap(label.wordWrap());
    plain.setFont(label.font());
    plain.setContentsMargins(label.contentsMargins());
    plain.setMinimumSize(label.minimumSize());
    plain.setMaximumSize(label.maximumSize());
    plain.setMargin(label.margin());
    plain.setIndent(label.indent());
    plain.setTextFormat(label.textFormat());
    return plain.heightForWidth(width);
}

} // namespace

class TestWrapLabel : public QObject
{
    Q_OBJECT
private slots:
    // The heights depend on the font, so nothing is measured unless Inter was found.
    void initTestCase() { QVERIFY(WidgetTest::loadFonts()); }
    void answersFollowEveryChange_data();
    void answersFollowEveryChange();
};

void TestWrapLabel::answersFollowEveryChange_data()
{
    using Change = std::function<void(WrapLabel&)>;
    // The column's type must match the one QFETCH names, so the rows wrap their lambdas in Change;
    // a bare lambda has a type of its own.
    QTest::addColumn<Change>("change");
    QTest::newRow("longer text") << Change([](WrapLabel& l) { l.setText(kText + QLatin1Char(' ') + kText); });
    QTest::newRow("bigger font") << Change([](WrapLabel& l) {
        QFont font = l.font();
        font.setPixelSize(24);
        l.setFont(font);
    });
    QTest::newRow("margins") << Change([](WrapLabel& l) { l.setContentsMargins(40, 10, 40, 10); });
    QTest::newRow("margin") << Change([](WrapLabel& l) { l.setMargin(30); });
    QTest::newRow("style sheet padding") << Change([](WrapLabel& l) {
        l.setStyleSheet(QStringLiteral("padding: 20px 30px;"));
        l.ensurePolished();
    });
    // Taking the current height plus 14 makes sure the fixed height differs from the wrapped one.
    QTest::newRow("fixed height") << Change(
        [](WrapLabel& l) { l.setFixedHeight(l.heightForWidth(200) + 14); });
    QTest::newRow("no wrapping") << Change([](WrapLabel& l) { l.setWordWrap(false); });
    QTest::newRow("rich text") << Change([](WrapLabel& l) {
        l.setTextFormat(Qt::RichText);
        l.setText(QStringLiteral("<h1>%1</h1>").arg(kText));
    });
}

// Remembered heights are answered again only while nothing they depend on
// has changed.
void TestWrapLabel::answersFollowEveryChange()
{
    QFETCH(std::function<void(WrapLabel&)>, change);
    WrapLabel label(kText);
    QVERIFY(label.wordWrap());
    const QList<int> widths{120, 200, 328, 608};
    for (int width : widths)
        QCOMPARE(label.heightForWidth(width), plainHeight(label, width));
    // Asked again, the same answers.
    for (int width : widths)
        QCOMPARE(label.heightForWidth(width), plainHeight(label, width));
    const int before = label.heightForWidth(200);
    change(label);
    for (int width : widths)
        QCOMPARE(label.heightForWidth(width), plainHeight(label, width));
    // Shows that the change really mattered: if the height at 200 stayed the same, an outdated
    // answer would pass the comparisons above. The row that turns wrapping off is exempt, as its
    // height may happen to match.
    QVERIFY(label.heightForWidth(200) != before || !label.wordWrap());
}

QTEST_MAIN(TestWrapLabel)
#include "test-wrap-label.moc"
