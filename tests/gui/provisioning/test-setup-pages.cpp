// Provisioning's pages alone, offscreen: the set-up form (empty fields marked,
// what Continue reads, hint, eye, Return), its running state and progress
// panel (rows, marks, bar, clock), the OpenVPN options page (port error,
// transport), the host-key sheet (answered exactly once, every way it closes)
// and the OpenVPN details sheet.
#include "gui/base/theme-engine.h"
#include "gui/provisioning/pages/host-key-sheet.h"
#include "gui/provisioning/pages/ovpn-install-page.h"
#include "gui/provisioning/pages/ovpn-install-sheet.h"
#include "gui/provisioning/pages/server-setup-page.h"
#include "gui/provisioning/pages/setup-field.h"
#include "gui/provisioning/pages/setup-progress-panel.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/seg-cell.h"
#include "gui/widgets/sheet-card.h"
#include "tests/gui/widgets/recording-host.h"
#include "tests/gui/widgets/widget-test-support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Builds the set-up pages, the progress panel and the sheets one by one on a recording host and
// drives them through their own edits, buttons and signals. No server is involved: run lines,
// clock times and answers are handed in by the tests, which then read labels, marks and visibility
// back. Pages and sheets are made anew in each test, but the host's window is shared, so a test
// that opens a sheet also closes it and runs its slides to the end. The helpers here find the
// panel's parts by object name.
QStringList rowTexts(SetupProgressPanel* panel, const char* child)
{
    QStringList texts;
    // The rows are numbered from 0 without gaps, so the first missing name ends the list.
    for (int i = 0;; ++i) {
        auto* row = panel->findChild<QWidget*>(QStringLiteral("installStep%1").arg(i));
        if (!row) break;
        // isVisibleTo() asks whether the row would show if the panel did. Plain isVisible() would
        // be false for every row of a panel that is never shown, as in stepMarksFollowTheStep().
        if (row->isVisibleTo(panel)) texts << row->findChild<QLabel*>(QLatin1String(child))->text();
    }
    return texts;
}

// Takes the value of the first declaration in the icon's style sheet:
// "color:#123456;font-size:9px" gives "#123456". The colour therefore has to stay first, with no
// blank after its colon, or the comparison with the palette text fails.
QString iconColour(SetupProgressPanel* panel, int row)
{
    auto* r = panel->findChild<QWidget*>(QStringLiteral("installStep%1").arg(row));
    const QString style = r->findChild<QLabel*>(QStringLiteral("installStepIcon"))->styleSheet();
    return style.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 1);
}

// Jumps the animations below root to their last frame. A running animation that reaches its end
// stops and emits finished(), so whatever hangs on that signal happens without waiting for real
// time.
void finishSlides(QObject* root)
{
    for (QPropertyAnimation* animation : root->findChildren<QPropertyAnimation*>())
        animation->setCurrentTime(animation->totalDuration());
}

} // namespace

class TestSetupPages : public QObject
{
    Q_OBJECT

    RecordingHost rec;

private slots:
    void initTestCase();

    void formMarksEmptyFields_data();
    void formMarksEmptyFields();
    void hintEyeAndReturn();
    void runningStateAndBack_data();
    void runningStateAndBack();
    void stepMarksFollowTheStep();
    void barCreepsAndClockCounts();
    void progressLinesMoveTheSteps();

    void portErrorFollowsTheText_data();
    void portErrorFollowsTheText();
    void transportCellsReport();
    void pagesPlaceTheirOwnParts();

    void hostKeySheetAnswersOnce_data();
    void hostKeySheetAnswersOnce();
    void hostKeySheetNamesTheFingerprints();
    void ovpnSheetShowsTheCatalogue();
};

// The window is shown and exposed before the first test because sheets take their size from it.
void TestSetupPages::initTestCase()
{
    QVERIFY(WidgetTest::loadFonts());
    rec.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rec.window.get()));
}

void TestSetupPages::formMarksEmptyFields_data()
{
    // The marked list follows the field order of the page: 0 is the address, 1 the user, 2 the
    // secret.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QList<bool>>("marked");
    const QList<bool> none{false, false, false};
    QTest::newRow("filled, blanks dropped but the secret's") << " 203.0.113.5:2222 "
                                                             << " root "
                                                             << " pw " << none;
    // Blanks can be part of a password, so the secret is neither trimmed nor taken for empty.
    QTest::newRow("a secret of blanks is filled") << "203.0.113.5"
                                                  << "root"
                                                  << "   " << none;
    QTest::newRow("address empty") << ""
                                   << "root"
                                   << "pw" << QList<bool>{true, false, false};
    // Two blanks are trimmed to nothing, so the user counts as missing, unlike the secret in the
    // row above.
    QTest::newRow("user of blanks") << "203.0.113.5"
                                    << "  "
                                    << "pw" << QList<bool>{false, true, false};
    QTest::newRow("all empty") << ""
                               << ""
                               << "" << QList<bool>{true, true, true};
}

void TestSetupPages::formMarksEmptyFields()
{
    QFETCH(QString, address);
    QFETCH(QString, user);
    QFETCH(QString, secret);
    QFETCH(QList<bool>, marked);
    ServerSetupPage page(rec.host);
    // isVisible() is true only inside a shown parent, so without this the error labels could never
    // be seen as visible.
    page.show();
    page.addressEdit()->setText(address);
    page.userEdit()->setText(user);
    page.secretEdit()->setText(secret);
    ServerSetupPage::Form form;
    // readForm() succeeds only if no field is marked; a single true in the row means it must
    // return false.
    QCOMPARE(page.readForm(&form), !marked.contains(true));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(page.field(i)->isMarked(), marked[i]);
        QCOMPARE(page.field(i)->errorLabel()->isVisible(), marked[i]);
        // The red is searched as hex text in the style sheet, whose letters may be in either case.
        QCOMPARE(
            page.field(i)->styleSheet().contains(tc(QColor(0xD9, 0x53, 0x4F)).name(), Qt::CaseInsensitive),
            marked[i]);
    }
    // The form is filled on a refusal too: these three comparisons also hold for the rows where
    // readForm() returned false.
    QCOMPARE(form.address, address.trimmed());
    QCOMPARE(form.user, user.trimmed());
    QCOMPARE(form.secret, secret);
    // The marks change only at the next Continue, then follow the fields again.
    page.addressEdit()->setText(QStringLiteral("x"));
    page.userEdit()->setText(QStringLiteral("x"));
    page.secretEdit()->setText(QStringLiteral("x"));
    // In the row "address empty" the field now holds "x" and is still marked; typing alone does
    // not clear it, the next readForm() does.
    QCOMPARE(page.field(0)->isMarked(), marked[0]);
    QVERIFY(page.readForm(&form));
    for (int i = 0; i < 3; ++i)
        QVERIFY(!page.field(i)->errorLabel()->isVisible());
}

void TestSetupPages::hintEyeAndReturn()
{
    ServerSetupPage page(rec.host);
    page.show();
    QLabel* hint = page.field(0)->hintLabel();
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("255.255.255.255:22"));
    // One character is enough to hide the hint, and clearing the edit brings it back.
    page.addressEdit()->setText(QStringLiteral("2"));
    QVERIFY(!hint->isVisible());
    page.addressEdit()->clear();
    QVERIFY(hint->isVisible());
    QVERIFY(!page.field(2)->hintLabel()->isVisible()); // the secret has no hint

    QCOMPARE(page.secretEdit()->echoMode(), QLineEdit::Password);
    // The picture is kept so that the icon can be compared after one click, when it must differ,
    // and after two, when it must be the same again.
    const QImage eye = page.eyeButton()->icon().pixmap(20).toImage();
    page.eyeButton()->click();
    QCOMPARE(page.secretEdit()->echoMode(), QLineEdit::Normal);
    QVERIFY(page.eyeButton()->icon().pixmap(20).toImage() != eye); // the crossed eye
    page.eyeButton()->click();
    QCOMPARE(page.secretEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(page.eyeButton()->icon().pixmap(20).toImage(), eye);

    // The user and the secret are still empty here, so the signal does not depend on a filled
    // form. Return in any of the three edits gives one signal each, hence 3.
    QSignalSpy continued(&page, &ServerSetupPage::continueClicked);
    for (QLineEdit* edit : {page.addressEdit(), page.userEdit(), page.secretEdit()})
        QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(continued.size(), 3);
}

void TestSetupPages::runningStateAndBack_data()
{
    QTest::addColumn<bool>("removal");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("install") << false << "Installing"
                             << "Cancel setup"
                             << QStringList{"Checking the server", "Installing Docker", "Generating keys",
                                            "Downloading and starting the tunnel", "Done"};
    // A removal has three steps instead of five, and its button text names the removal.
    QTest::newRow("removal") << true << "Removing"
                             << "Cancel removal"
                             << QStringList{"Checking the server", "Removing the protocol", "Done"};
}

void TestSetupPages::runningStateAndBack()
{
    QFETCH(bool, removal);
    QFETCH(QString, action);
    QFETCH(QString, button);
    QFETCH(QStringList, steps);
    ServerSetupPage page(rec.host);
    page.show();
    ServerSetupPage::Form form;
    // Leaves error labels showing on purpose, so that the checks below prove that enterRunning()
    // hides them together with the fields.
    QVERIFY(!page.readForm(&form)); // marks all three
    page.enterRunning(removal, QStringLiteral("WireGuard"));
    SetupProgressPanel* panel = page.progressPanel();
    // isInstalling() means that a run is going on; it is true for a removal as well.
    QVERIFY(page.isInstalling());
    QCOMPARE(page.continueButton()->text(), button);
    QCOMPARE(panel->actionLabel()->text(), action);
    QCOMPARE(panel->protocolLabel()->text(), QStringLiteral("WireGuard"));
    QCOMPARE(rowTexts(panel, "installStepText"), steps);
    QVERIFY(panel->isVisible() && panel->tickTimer()->isActive());
    for (int i = 0; i < 3; ++i)
        QVERIFY(!page.field(i)->isVisible() && !page.field(i)->errorLabel()->isVisible());
    QVERIFY(!page.introLabel()->isVisible());
    // The button must stay in reach during the run, since it is now the one that cancels.
    QVERIFY(page.continueButton()->isVisible());

    // Coming back takes two calls: markCancelled() ends the running state and gives the button its
    // old text, resetForm() then hides the panel, stops its timer and shows the fields.
    page.markCancelled();
    QVERIFY(!page.isInstalling());
    QCOMPARE(page.continueButton()->text(), QStringLiteral("Continue"));
    page.resetForm();
    QVERIFY(!panel->isVisible() && !panel->tickTimer()->isActive());
    // The marks set at the start of the test must not come back with the fields.
    for (int i = 0; i < 3; ++i)
        QVERIFY(page.field(i)->isVisible() && !page.field(i)->errorLabel()->isVisible());
    QVERIFY(page.introLabel()->isVisible());
    QVERIFY(!page.logView()->isVisible());

    // The next run starts with a fresh list: an install after a removal shows all five.
    page.enterRunning(false, QStringLiteral("OWG"));
    QCOMPARE(rowTexts(panel, "installStepText").size(), 5);
    QCOMPARE(panel->step(), 0);
    // QCOMPARE on doubles allows a relative difference only, so against 0.0 it accepts nothing but
    // zero.
    QCOMPARE(panel->shownFraction(), 0.0);
}

// Rows before the step get a tick, the step itself a filled dot and later rows an empty one. At
// step 2 of five that is two ticks, the dot and two empty circles. The colour splits elsewhere:
// the current row already has the accent, so at step 2 rows 0 to 2 are accented. At step 4 the
// last row still has its dot, not a tick.
void TestSetupPages::stepMarksFollowTheStep()
{
    SetupProgressPanel panel;
    panel.begin(QStringLiteral("Installing"), QStringLiteral("OWG"), {"a", "b", "c", "d", "e"});
    const QString accent = QLatin1String(activePalette->accentLight);
    const QString quiet = QLatin1String(activePalette->borderBold);
    const QStringList marks[] = {
        {"●", "○", "○", "○", "○"}, {"✓", "✓", "●", "○", "○"}, {"✓", "✓", "✓", "✓", "●"}};
    const int steps[] = {0, 2, 4};
    for (int n = 0; n < 3; ++n) {
        panel.paintSteps(steps[n]);
        QCOMPARE(rowTexts(&panel, "installStepIcon"), marks[n]);
        for (int row = 0; row < 5; ++row)
            QCOMPARE(iconColour(&panel, row), row <= steps[n] ? accent : quiet);
    }
    // Set, not raised: an earlier marker moves the mark back.
    panel.paintSteps(1);
    QCOMPARE(rowTexts(&panel, "installStepIcon"), (QStringList{"✓", "●", "○", "○", "○"}));
    // The bar's target goes back with the mark, to the value for step 1.
    QCOMPARE(panel.targetFraction(), 0.37);
}

void TestSetupPages::barCreepsAndClockCounts()
{
    SetupProgressPanel panel;
    // The size and the processed events below give the bar's track a real width; the later width
    // checks multiply by it.
    panel.resize(348, 400);
    panel.show();
    panel.begin(QStringLiteral("Installing"), QStringLiteral("OWG"), {"a", "b", "c", "d", "e"});
    QCoreApplication::processEvents();
    // Each tick is given its time as a start plus an offset, so an hour passes without waiting,
    // and no events are handled from here on that could let the panel's own timer add ticks.
    const qint64 start = panel.startedAtMs();
    panel.tick(start + 7000);
    QCOMPARE(panel.elapsedLabel()->text(), QStringLiteral("0:07"));
    // One tick moves the bar by 0.004 although seven seconds have passed: the bar advances per
    // tick, not per second.
    QVERIFY(qFuzzyCompare(panel.shownFraction(), 0.004));
    // The width is cut to whole pixels. Even a track as wide as the panel would give int(348 *
    // 0.004), which is 1.
    QCOMPARE(panel.barFill()->width(), int(panel.barTrack()->width() * 0.004));
    // Step 0 aims at 0.12: the bar halts 0.03 short of it.
    for (int i = 0; i < 40; ++i)
        panel.tick(start + 3600000);
    // At 0.004 a tick, 0.09 is reached after 23 ticks; 40 more ticks would give over 0.16, so the
    // limit is what holds the bar.
    QVERIFY(qFuzzyCompare(panel.shownFraction(), 0.09));
    QCOMPARE(panel.elapsedLabel()->text(), QStringLiteral("60:00"));
    panel.paintSteps(4);
    for (int i = 0; i < 400; ++i)
        panel.tick(start + 754000);
    // The target of step 4 is 0.9, less 0.03 is 0.87. From 0.09 that is 195 ticks at the same
    // rate, so 400 are enough to arrive and stay.
    QVERIFY(qFuzzyCompare(panel.shownFraction(), 0.87));
    QCOMPARE(panel.barFill()->width(), int(panel.barTrack()->width() * 0.87));
    // 754 seconds are 12 minutes and 34 seconds. The clock read 60:00 before, so it is worked out
    // from the time given and not added up.
    QCOMPARE(panel.elapsedLabel()->text(), QStringLiteral("12:34"));
}

void TestSetupPages::progressLinesMoveTheSteps()
{
    ServerSetupPage page(rec.host);
    page.enterRunning(false, QStringLiteral("OWG"));
    // The second argument says whether the run is a removal, which selects the meaning of the
    // markers.
    page.takeRunLine(QStringLiteral("[ORVO] docker ready"), false);
    QCOMPARE(page.progressPanel()->step(), 2);
    // A line without the marker leaves the step where it is but still goes into the log.
    page.takeRunLine(QStringLiteral("all done, but no marker"), false);
    QCOMPARE(page.progressPanel()->step(), 2);
    QVERIFY(page.logView()->toPlainText().contains(QLatin1String("all done, but no marker")));
    page.enterRunning(true, QStringLiteral("XRay"));
    // A new run empties the log, even when resetForm() was not called in between.
    QVERIFY(page.logView()->toPlainText().isEmpty());
    page.takeRunLine(QStringLiteral("[ORVO] removing xray from the server"), true);
    QCOMPARE(page.progressPanel()->step(), 1);
    page.takeRunLine(QStringLiteral("[ORVO] done"), true);
    QCOMPARE(page.progressPanel()->step(), 2);
}

void TestSetupPages::portErrorFollowsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::newRow("lowest") << "1" << 1;
    QTest::newRow("highest") << "65535" << 65535;
    QTest::newRow("typical") << "20443" << 20443;
    // 0 is both an invalid port and the value returned for text that gives no port, so the page
    // needs no separate failure result.
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("too high") << "70000" << 0;
    QTest::newRow("not a number") << "12a" << 0;
}

void TestSetupPages::portErrorFollowsTheText()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    OvpnInstallPage page(rec.host);
    page.show();
    // Starts from a valid port with the error hidden, so the row's text alone decides what shows
    // afterwards.
    page.portEdit()->setText(QStringLiteral("1194"));
    QVERIFY(!page.portError()->isVisible());
    page.portEdit()->setText(text);
    QCOMPARE(page.portValue(), port);
    QCOMPARE(page.portError()->isVisible(), port == 0);
    // Five characters are enough for 65535 but also let 70000 in, so the length limit does not
    // replace the range check.
    QCOMPARE(page.portEdit()->maxLength(), 5);
}

void TestSetupPages::transportCellsReport()
{
    OvpnInstallPage page(rec.host);
    page.show();
    // The page only reports what was pressed; the spies stand in for the receiver. A cell passes
    // its transport as lower-case text, and the other two buttons must not add to the chosen list.
    QSignalSpy chosen(&page, &OvpnInstallPage::transportChosen);
    QSignalSpy install(&page, &OvpnInstallPage::installClicked);
    QSignalSpy more(&page, &OvpnInstallPage::moreDetailedClicked);
    page.tcpCell()->click();
    page.udpCell()->click();
    page.installButton()->click();
    page.moreButton()->click();
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("tcp"));
    QCOMPARE(chosen.at(1).at(0).toString(), QStringLiteral("udp"));
    QCOMPARE(install.size(), 1);
    QCOMPARE(more.size(), 1);
}

// Without any window around them: the eye follows the secret edit's size and
// the port frame the port edit's focus.
void TestSetupPages::pagesPlaceTheirOwnParts()
{
    ServerSetupPage setup(rec.host);
    // The second width matters: it shows that the eye moves when the page is resized, not only
    // when it is first laid out.
    for (const int width : {380, 520}) {
        setup.resize(width, 760);
        setup.show();
        // The layout settles through posted events, so the position is polled. An edit 300 wide
        // and 48 high puts the eye at x 256 and y 2.
        QTRY_COMPARE(setup.eyeButton()->x(), setup.secretEdit()->width() - 44);
        QCOMPARE(setup.eyeButton()->y(), (setup.secretEdit()->height() - 44) / 2);
    }

    OvpnInstallPage ovpn(rec.host);
    ovpn.show();
    ovpn.activateWindow();
    // Qt gives keyboard focus only within the active window, so setFocus() below would show
    // nothing before this.
    QVERIFY(QTest::qWaitForWindowActive(&ovpn));
    QVERIFY(!ovpn.portField()->property("focused").toBool());
    ovpn.portEdit()->setFocus();
    QTRY_VERIFY(ovpn.portField()->property("focused").toBool());
    ovpn.installButton()->setFocus();
    QTRY_VERIFY(!ovpn.portField()->property("focused").toBool());
}

void TestSetupPages::hostKeySheetAnswersOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("confirm") << "confirm" << true;
    QTest::newRow("cancel") << "cancel" << false;
    QTest::newRow("closed") << "close" << false;
    // Opening another sheet over the question counts as a refusal, just like closing it.
    QTest::newRow("another sheet") << "replace" << false;
}

void TestSetupPages::hostKeySheetAnswersOnce()
{
    QFETCH(QString, how);
    QFETCH(bool, trusted);
    BottomSheets sheets(rec.host);
    QList<bool> answers;
    // The empty second value means that no earlier fingerprint is known, so this is a first
    // contact.
    const HostKeyQuestion question{QStringLiteral("203.0.113.5"), QString(), QStringLiteral("SHA256:new")};
    // The QPointer turns null once the overlay is deleted, which is how the test sees that the
    // sheet is really gone.
    QPointer<QFrame> overlay =
        openHostKeySheet(sheets, question, [&answers](bool trust) { answers << trust; });
    QVERIFY(overlay);
    const QList<QPushButton*> buttons = sheets.sheetCard->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 2);
    // The buttons are found in creation order: the confirming one first, the cancelling one
    // second.
    if (how == QLatin1String("confirm")) buttons[0]->click();
    if (how == QLatin1String("cancel")) buttons[1]->click();
    if (how == QLatin1String("close")) sheets.closeSheet();
    if (how == QLatin1String("replace")) sheets.openSheetOverlay();
    finishSlides(rec.window.get());
    QTRY_VERIFY(!overlay);
    // Comparing the whole list checks the count as well: a confirm followed by a second answer
    // from the closing sheet would give true, false and fail.
    QCOMPARE(answers, QList<bool>{trusted});
    // After "replace" the second sheet is still open; it must not stay on the shared window for
    // the next row.
    sheets.closeSheet();
    finishSlides(rec.window.get());
}

void TestSetupPages::hostKeySheetNamesTheFingerprints()
{
    const HostKeyQuestion first{QStringLiteral("203.0.113.5"), QString(), QStringLiteral("SHA256:abc")};
    HostKeySheetText a = hostKeySheetText(first);
    QVERIFY(!a.changed);
    QVERIFY(a.text.contains(QLatin1String("203.0.113.5")));
    QVERIFY(a.text.remove(QChar(0x200B)).contains(QLatin1String("SHA256:abc"))); // may break after the prefix
    const HostKeyQuestion changed{QStringLiteral("203.0.113.5"), QStringLiteral("SHA256:old"),
                                  QStringLiteral("SHA256:new")};
    HostKeySheetText b = hostKeySheetText(changed);
    QVERIFY(b.changed);
    b.text.remove(QChar(0x200B));
    // The known fingerprint is named before the new one.
    QVERIFY(b.text.indexOf(QLatin1String("SHA256:old")) < b.text.indexOf(QLatin1String("SHA256:new")));
    // indexOf() gives -1 for missing text, which would also pass the order check above, so the old
    // fingerprint has to be found as well.
    QVERIFY(b.text.indexOf(QLatin1String("SHA256:old")) >= 0);
    // A changed key is asked with the destructive confirm, not the accent pill.
    BottomSheets sheets(rec.host);
    openHostKeySheet(sheets, changed, [](bool) {});
    const QList<QPushButton*> buttons = sheets.sheetCard->findChildren<QPushButton*>();
    QVERIFY(buttons[0]->objectName() != QLatin1String("primaryPill"));
    QCOMPARE(buttons[0]->text(), b.confirm);
    sheets.closeSheet();
    finishSlides(rec.window.get());
}

// The height is the smaller of two limits, which meet at a window 800 px high. At 700 px they are
// 630 and 620, so the gap decides; at 1000 px they are 900 and 920, so the 0.9 does.
void TestSetupPages::ovpnSheetShowsTheCatalogue()
{
    BottomSheets sheets(rec.host);
    showOvpnInstallSheet(sheets);
    QVERIFY(sheets.sheetCard);
    QStringList texts;
    for (QLabel* label : sheets.sheetCard->findChildren<QLabel*>())
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("OpenVPN")));
    // 0.9 of the window, within the sheets' 80 px top gap.
    QCOMPARE(sheets.sheetCard->height(), qMin(int(rec.window->height() * 0.9), rec.window->height() - 80));
    // Kept before the click, so that the deletion of this very overlay can be watched.
    QPointer<QFrame> overlay = sheets.sheetOverlay;
    auto* close = sheets.sheetCard->findChild<QPushButton*>(QStringLiteral("primaryPill"));
    QVERIFY(close);
    close->click();
    finishSlides(rec.window.get());
    QTRY_VERIFY(!overlay);
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestSetupPages)
#include "test-setup-pages.moc"
