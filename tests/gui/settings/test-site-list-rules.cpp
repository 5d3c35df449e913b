// The one check of the site list's writers, held against the service's own
// reading of each entry: what the interface stores is routed as typed.
#include "gui/settings/list-file.h"
#include "gui/settings/site-list-rules.h"
#include "service/net/site-list.h"

#include <QJsonArray>
#include <QTest>

using Verdict = SiteListRules::Verdict;
using Added = SiteListRules::Added;
using Outcome = SiteListRules::Import::Outcome;

// Needed to use these enums as test data columns and in QFETCH. The macro has to stand at global
// scope, which is why it comes before the unnamed namespace.
Q_DECLARE_METATYPE(SiteListRules::Verdict)
Q_DECLARE_METATYPE(SiteListRules::Added)

namespace {

// Gives distinct entries from site0.example upwards. importStopsAtTheLimit() relies on
// site3.example being among them.
QStringList numbered(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("site%1.example").arg(i);
    return list;
}

} // namespace

// Qt Test pairs each _data() slot with the slot of the same name and runs that once per row. The
// rules work on lists passed in, so no slot needs setup or cleanup.
class TestSiteListRules : public QObject
{
    Q_OBJECT
private slots:
    void check_data();
    void check();
    void add_data();
    void add();
    void fullListTakesNoMore();
    void merge_data();
    void merge();
    void importStopsAtTheLimit();
    void removeTakesEveryCopy();
};

void TestSiteListRules::check_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QString>("stored");

    // `stored` is the trimmed text whatever the verdict, so a refused entry still comes back as
    // typed. A name may carry a prefix too: example.com/24 is accepted and example.com/129
    // refused.
    const struct
    {
        const char* typed;
        Verdict verdict;
        const char* stored;
    } rows[] = {
        {"example.com", Verdict::Ok, "example.com"},
        {"  example.com\t", Verdict::Ok, "example.com"},
        {"10.0.0.1", Verdict::Ok, "10.0.0.1"},
        {"10.0.0.0/8", Verdict::Ok, "10.0.0.0/8"},
        {"1.2.3.4/0", Verdict::Ok, "1.2.3.4/0"},
        {"1.2.3.4/32", Verdict::Ok, "1.2.3.4/32"},
        {"2001:db8::/32", Verdict::Ok, "2001:db8::/32"},
        {"::1/128", Verdict::Ok, "::1/128"},
        {"::ffff:192.0.2.1", Verdict::Ok, "::ffff:192.0.2.1"},
        {"example.com/24", Verdict::Ok, "example.com/24"},
        {"1.2.3.4.5", Verdict::Ok, "1.2.3.4.5"},
        {"a..b", Verdict::Ok, "a..b"},
        {"-a-.example", Verdict::Ok, "-a-.example"},
        {"пример.рф", Verdict::Ok, "пример.рф"},
        // The service reads the prefix against the address's family.
        {"1.2.3.4/33", Verdict::Refused, "1.2.3.4/33"},
        {"1.2.3.4/100", Verdict::Refused, "1.2.3.4/100"},
        {"2001:db8::/129", Verdict::Refused, "2001:db8::/129"},
        // The service would route the whole address, not what was typed.
        {"1.2.3.4/-1", Verdict::Refused, "1.2.3.4/-1"},
        {"10.0.0.0/+8", Verdict::Refused, "10.0.0.0/+8"},
        {"1.2.3.4/", Verdict::Refused, "1.2.3.4/"},
        {"1.2.3.4/24/5", Verdict::Refused, "1.2.3.4/24/5"},
        {"1.2.3.4/8x", Verdict::Refused, "1.2.3.4/8x"},
        {"/24", Verdict::Refused, "/24"},
        {"example", Verdict::Refused, "example"},
        {".example.com", Verdict::Refused, ".example.com"},
        {"example.com.", Verdict::Refused, "example.com."},
        {"under_score.example", Verdict::Refused, "under_score.example"},
        {"exa mple.com", Verdict::Refused, "exa mple.com"},
        {"example.com/129", Verdict::Refused, "example.com/129"},
        {"fe80::1%eth0", Verdict::Refused, "fe80::1%eth0"},
        {"", Verdict::Blank, ""},
        {" \t ", Verdict::Blank, ""},
    };
    // The literals include Cyrillic, so both columns are read as UTF-8.
    for (const auto& row : rows)
        QTest::newRow(row.typed) << QString::fromUtf8(row.typed) << row.verdict
                                 << QString::fromUtf8(row.stored);
}

void TestSiteListRules::check()
{
    QFETCH(QString, typed);
    QFETCH(Verdict, verdict);
    QFETCH(QString, stored);
    const SiteListRules::Checked checked = SiteListRules::check(typed);
    QCOMPARE(checked.verdict, verdict);
    QCOMPARE(checked.text, stored);

    // A stored address is one route of exactly the typed prefix at the service.
    const OrvoProto::SiteEntry entry = OrvoProto::SiteEntry::read(typed);
    // Host names stop here, as do refused and blank entries: only an accepted address is compared
    // with the route the service makes of it.
    if (verdict != Verdict::Ok || entry.kind != OrvoProto::SiteEntry::Kind::Address) return;
    QList<SitePrefix> prefixes;
    parseSiteList({typed}, prefixes);
    QCOMPARE(prefixes.size(), 1);
    const int full = prefixes.first().address.isV6() ? 128 : 32;
    // A written prefix must arrive unchanged, so /0 stays 0 and is not taken for a missing one.
    // Without a prefix the whole address is meant: 32 bits, or 128 for IPv6.
    QCOMPARE(prefixes.first().prefixLength, entry.hasPrefix ? entry.prefixText.toInt() : full);
}

void TestSiteListRules::add_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Added>("added");
    QTest::addColumn<QStringList>("after");

    // Rows that repeat `one` as the last column say that the list must be left untouched.
    const QStringList one{"example.com"};
    QTest::newRow("new, trimmed") << one << " 10.0.0.0/8 " << Added::Appended
                                  << QStringList{"example.com", "10.0.0.0/8"};
    QTest::newRow("listed") << one << "  example.com " << Added::AlreadyListed << one;
    // Entries are compared with case, so the same name in another case is appended as a second
    // entry.
    QTest::newRow("other case is new")
        << one << "Example.com" << Added::Appended << QStringList{"example.com", "Example.com"};
    QTest::newRow("refused") << one << "1.2.3.4/100" << Added::Refused << one;
    QTest::newRow("blank") << one << "   " << Added::Blank << one;
}

void TestSiteListRules::add()
{
    QFETCH(QStringList, before);
    QFETCH(QString, typed);
    QFETCH(Added, added);
    QFETCH(QStringList, after);
    // add() edits the list through the pointer, so the answer and the list are checked separately:
    // a right answer with a changed list would still be wrong.
    QCOMPARE(SiteListRules::add(&before, typed), added);
    QCOMPARE(before, after);
}

void TestSiteListRules::fullListTakesNoMore()
{
    // Starts one short of the limit, at 255 entries, so one addition fills the list to 256 and the
    // next is turned away. The last check shows that the search for a duplicate comes before the
    // test for a full list.
    QStringList list = numbered(SiteListRules::kMaxEntries - 1);
    QCOMPARE(SiteListRules::add(&list, "last.example"), Added::Appended);
    QCOMPARE(list.size(), 256);
    QCOMPARE(SiteListRules::add(&list, "one.more.example"), Added::Full);
    QCOMPARE(list.size(), 256);
    // An entry that is there already is no addition: the field is cleared as usual.
    QCOMPARE(SiteListRules::add(&list, "last.example"), Added::AlreadyListed);
}

void TestSiteListRules::merge_data()
{
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("replace");
    // Carried as int because Outcome, unlike the two enums at the top, is not declared as a
    // metatype.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("skipped");

    // The 5, the empty string and bad_name are skipped, which makes 3. The second one.example.com
    // is a duplicate and does not count as skipped, and two.example.com is stored without its
    // leading space.
    const QByteArray mixed =
        R"(["one.example.com", 5, "one.example.com", " two.example.com", "", "bad_name"])";
    const QStringList kept{"kept.example", "one.example.com"};
    QTest::newRow("add onto empty") << QStringList() << mixed << false << int(Outcome::Stored)
                                    << QStringList{"one.example.com", "two.example.com"} << 3;
    QTest::newRow("add keeps, appends new in file order")
        << kept << mixed << false << int(Outcome::Stored)
        << QStringList{"kept.example", "one.example.com", "two.example.com"} << 3;
    QTest::newRow("replace") << kept << mixed << true << int(Outcome::Stored)
                             << QStringList{"one.example.com", "two.example.com"} << 3;
    // An empty array is a valid replacement and clears the list. The last row differs: its array
    // has four entries and none can be used, so the list is kept even though replacing was asked
    // for.
    QTest::newRow("replace with empty array")
        << kept << QByteArray("[]") << true << int(Outcome::Stored) << QStringList() << 0;
    QTest::newRow("add empty array") << kept << QByteArray("[]") << false << int(Outcome::Stored) << kept
                                     << 0;
    QTest::newRow("nothing usable keeps the list")
        << kept << QByteArray(R"([7, "", "no spaces allowed.example", {"a": 1}])") << true
        << int(Outcome::NothingUsable) << kept << 4;
}

void TestSiteListRules::merge()
{
    QFETCH(QStringList, current);
    QFETCH(QByteArray, file);
    QFETCH(bool, replace);
    QFETCH(int, outcome);
    QFETCH(QStringList, list);
    QFETCH(int, skipped);
    QJsonArray entries;
    QVERIFY(ListFile::decode(file, &entries));
    const SiteListRules::Import import = SiteListRules::merge(current, entries, replace);
    QCOMPARE(int(import.outcome), outcome);
    QCOMPARE(import.list, list);
    QCOMPARE(import.skipped, skipped);
    // A toast appears exactly when something was skipped, and it is not styled as an error even
    // when nothing in the file was usable.
    QCOMPARE(import.toast().isEmpty(), skipped == 0);
    QVERIFY(!import.toastIsError());
}

void TestSiteListRules::importStopsAtTheLimit()
{
    // 250 entries leave room for 6, so new0 to new5 go in and new6 to new9 make up the 4 skipped.
    // site3.example arrives when the list is full but is already there, so it adds nothing to that
    // count.
    const QStringList current = numbered(250);
    QJsonArray entries;
    for (int i = 0; i < 10; ++i)
        entries.append(QStringLiteral("new%1.example").arg(i));
    entries.append(QStringLiteral("site3.example")); // listed: no addition, no skip
    const SiteListRules::Import import = SiteListRules::merge(current, entries, false);
    QCOMPARE(import.list.size(), 256);
    QCOMPARE(import.list.last(), QStringLiteral("new5.example"));
    QCOMPARE(import.skipped, 4);
    QVERIFY(import.toast().contains(QLatin1String("4")));
}

void TestSiteListRules::removeTakesEveryCopy()
{
    const QStringList list{"a.example", "b.example", "a.example", "A.example"};
    // Both copies go in one call and the others keep their order. A.example stays, in line with
    // add(), which treats another case as another entry.
    QCOMPARE(SiteListRules::removed(list, "a.example"), (QStringList{"b.example", "A.example"}));
}

// The rules need no widgets, so this main sets up a QCoreApplication and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestSiteListRules)
#include "test-site-list-rules.moc"
