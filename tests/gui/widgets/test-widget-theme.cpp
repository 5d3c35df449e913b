/*
 * Checks that greying out a widget tree and bringing it back restores what was there, and that a
 * label's text colour is read correctly. The tests build small trees, call setTreeEnabled or
 * textColor on them and compare style sheets, cursors and enabled states. The theme lives in
 * globals shared by all the tests, so cleanup puts the dark one back after each.
 */
#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"
#include "gui/widgets/widget-theme.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

// Stands in for the toolkit's switch, which the helper finds by class name.
class Toggle : public QWidget
{
    Q_OBJECT
};

class TestWidgetTheme : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { setTheme(false); }
    void treeEnabled();
    void treeDisabledLight();
    void widgetTextColour();

private:
    // The flag and the palette pointer must change together, or code reading one would disagree
    // with code reading the other.
    static void setTheme(bool light)
    {
        lightTheme = light;
        activePalette = light ? &kLightPalette : &kDarkPalette;
    }
};

void TestWidgetTheme::treeEnabled()
{
    setTheme(false);
    QWidget root;
    auto* styled = new QLabel(&root);
    styled->setStyleSheet(QStringLiteral("color:#FAFAFA;"));
    // Sits one level deeper than the other label, so the walk has to go past direct children.
    auto* plain = new QLabel(new QWidget(&root));
    auto* toggle = new Toggle;
    toggle->setParent(&root);
    auto* other = new QWidget(&root);

    // Enabling a tree that was never disabled must change nothing and leave no saved sheet behind.
    setTreeEnabled(&root, true);
    QCOMPARE(styled->styleSheet(), QStringLiteral("color:#FAFAFA;"));
    QVERIFY(!styled->property("orvoLiveQss").isValid());

    const QString grey = QStringLiteral("color:#55555A;background:transparent;border:none;");
    setTreeEnabled(&root, false);
    // The second call must not save the grey sheet over the original, or enabling would bring back
    // grey.
    setTreeEnabled(&root, false);
    QCOMPARE(styled->styleSheet(), grey);
    QCOMPARE(plain->styleSheet(), grey);
    QCOMPARE(styled->property("orvoLiveQss").toString(), QStringLiteral("color:#FAFAFA;"));
    QVERIFY(!toggle->isEnabled());
    QVERIFY(other->isEnabled());
    QCOMPARE(root.cursor().shape(), Qt::ArrowCursor);

    setTreeEnabled(&root, true);
    QCOMPARE(styled->styleSheet(), QStringLiteral("color:#FAFAFA;"));
    // A label that had no sheet of its own goes back to an empty one.
    QCOMPARE(plain->styleSheet(), QString());
    QVERIFY(toggle->isEnabled());
    QCOMPARE(root.cursor().shape(), Qt::PointingHandCursor);
}

// In the light theme the grey must differ from the secondary text (#55555A there).
void TestWidgetTheme::treeDisabledLight()
{
    setTheme(true);
    QWidget root;
    auto* label = new QLabel(&root);
    setTreeEnabled(&root, false);
    QCOMPARE(label->styleSheet(), QStringLiteral("color:#B4B4B6;background:transparent;border:none;"));
}

void TestWidgetTheme::widgetTextColour()
{
    QLabel label;
    label.setStyleSheet(QStringLiteral("font-size:12px;color : #B4B4B6;"));
    QCOMPARE(textColor(&label), QColor(0xb4, 0xb4, 0xb6));
    label.setStyleSheet(QStringLiteral("background-color:#123456;color:#FFFFFF;"));
    QCOMPARE(textColor(&label), QColor(0x12, 0x34, 0x56));
    QWidget parent;
    // The child has no sheet of its own, so its palette decides and the parent's white is not
    // expected.
    parent.setStyleSheet(QStringLiteral("color:#FFFFFF;"));
    QLabel child(&parent);
    QPalette palette = child.palette();
    palette.setColor(child.foregroundRole(), QColor(1, 2, 3));
    child.setPalette(palette);
    QCOMPARE(textColor(&child), QColor(1, 2, 3));
}

QTEST_MAIN(TestWidgetTheme)
#include "test-widget-theme.moc"
