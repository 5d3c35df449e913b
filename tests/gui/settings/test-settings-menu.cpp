// The Settings menu as data: every row opens its page with push (so Back
// returns to the menu), the groups, the News row's label and the close row.
#include "gui/base/page-id.h"
#include "gui/settings/settings-menu.h"
#include "tests/gui/settings/settings-store.h"

#include <QTest>

using OrvoUi::PageId;
using OrvoUi::pageIndex;

// Compares the rows field by field without building a page. The rows are told apart by index, so
// adding or moving one means changing the table and the special indexes 5 and 7 together.
class TestSettingsMenu : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void rows();
    void russian();
};

void TestSettingsMenu::init()
{
    // The language flag is a global that russian() sets, so it is put back before each test.
    uiRussian = 0;
}

void TestSettingsMenu::rows()
{
    const QList<RowSpec> rows = SettingsMenu::rows("en");
    // Checked first because the loop below reads up to index 7.
    QCOMPARE(rows.size(), 8);
    const struct
    {
        const char* title;
        const char* subtitle;
        int page;
        bool gapAfter;
    } expected[] = {
        {"Servers", "Installed servers and protocols", pageIndex(PageId::Servers), false},
        {"Connection", "DNS, split tunneling, KillSwitch", pageIndex(PageId::ConnectionHub), true},
        {"Application", "Autostart, updates, logging", pageIndex(PageId::Application), false},
        {"Backup", "Save and restore configuration", pageIndex(PageId::Backup), false},
        {"News", " ", pageIndex(PageId::News), false},
        {"Language", "", pageIndex(PageId::Language), true},
        {"About ORVO", "Version, contacts, support", pageIndex(PageId::About), false},
        {"Close the app", "", -1, false},
    };
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(rows[i].title, QString::fromLatin1(expected[i].title));
        QCOMPARE(rows[i].subtitle, QString::fromLatin1(expected[i].subtitle));
        QCOMPARE(rows[i].page, expected[i].page);
        QCOMPARE(rows[i].gapAfter, expected[i].gapAfter);
        // Only the last row, the one that closes the app, is destructive. It opens no page, hence
        // -1, and is known by its id instead.
        QCOMPARE(rows[i].tone, i == 7 ? RowSpec::Tone::Destructive : RowSpec::Tone::Plain);
        // The language row shows its current value where the others have a chevron.
        QCOMPARE(rows[i].trailing, i == 5 ? RowSpec::Trailing::Value : RowSpec::Trailing::ChevronSmall);
    }
    QCOMPARE(rows[5].value, QStringLiteral("English"));
    QCOMPARE(rows[7].id, QStringLiteral("close"));
}

void TestSettingsMenu::russian()
{
    // The flag and the "ru" argument are set together; title() takes no argument.
    uiRussian = 1;
    const QList<RowSpec> rows = SettingsMenu::rows("ru");
    QCOMPARE(rows[0].title, QStringLiteral("Серверы"));
    QCOMPARE(rows[5].value, QStringLiteral("Русский"));
    QCOMPARE(SettingsMenu::title(), QStringLiteral("Настройки"));
}

// No widgets are made, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestSettingsMenu)
#include "test-settings-menu.moc"
