// The server lists' model: rows as handed over, probe results and the current
// mark changed in place with one notice, and the order the servers page sorts by.
#include "gui/profiles/server-list-model.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// Builds a row whose name is the upper-cased path, "a" giving "A", so a check can't pass by mixing
// up the two roles. The latency keeps its default, which shows as an empty label.
ServerListRow entry(const char* path, int order = -1, bool current = false)
{
    ServerListRow row;
    row.path = QString::fromLatin1(path);
    row.name = row.path.toUpper();
    row.subtitle = QStringLiteral("192.0.2.1");
    row.order = order;
    row.isCurrent = current;
    return row;
}

} // namespace

// The tests share no state: each builds its own model and attaches its spies at the point from
// which signals should count.
class TestServerListModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsAsHandedOver();
    void latenciesChangeInPlace();
    void oneLatencyAsItArrives();
    void sortKeyFollowsTheProbe();
    void currentMarkMoves();
    void textsChangeInPlace();
};

void TestServerListModel::rowsAsHandedOver()
{
    ServerListModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // Replacing all rows is announced as one model reset. The later tests rely on this contrast:
    // changes in place must give dataChanged instead, which lets views keep their selection and
    // scroll position.
    model.setEntries({entry("a"), entry("b", -1, true)});
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.rowCount(model.index(0)), 0); // a list: rows have no children
    const QModelIndex b = model.index(1);
    QCOMPARE(b.data(ServerListModel::PathRole).toString(), QStringLiteral("b"));
    QCOMPARE(b.data(Qt::DisplayRole).toString(), QStringLiteral("B"));
    QCOMPARE(b.data(ServerListModel::SubtitleRole).toString(), QStringLiteral("192.0.2.1"));
    QVERIFY(b.data(ServerListModel::CurrentRole).toBool());
    QCOMPARE(b.data(ServerListModel::LatencyTextRole).toString(), QString());
    QCOMPARE(model.rowOf(QStringLiteral("b")), 1);
    QCOMPARE(model.rowOf(QStringLiteral("z")), -1);
    model.addEntry(entry("c"));
    QCOMPARE(model.rowCount(), 3);
    // An index past the end is invalid, and reading a role from it gives an invalid QVariant
    // instead of another row's data.
    QVERIFY(!model.index(7).data(ServerListModel::PathRole).isValid());
}

void TestServerListModel::latenciesChangeInPlace()
{
    ServerListModel model;
    model.setEntries({entry("a"), entry("b"), entry("c"), entry("d")});
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // Rows 1 and 2 change, while "a" and "d" are not in the map and have no result to lose. One
    // dataChanged covers the span from the first changed row to the last, which its two index
    // arguments show below.
    model.setLatencies({{"b", 40}, {"c", -1}});
    QCOMPARE(resets.count(), 0);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes[0][0].toModelIndex().row(), 1);
    QCOMPARE(changes[0][1].toModelIndex().row(), 2);
    QCOMPARE(model.index(1).data(ServerListModel::LatencyTextRole).toString(), QStringLiteral("40 ms"));
    QCOMPARE(model.index(2).data(ServerListModel::LatencyTextRole).toString(), QStringLiteral("offline"));
    QCOMPARE(model.index(2).data(ServerListModel::LatencyColourRole).toString(), QStringLiteral("#F87171"));
    // The same results again change nothing; a server gone from the map loses its label.
    model.setLatencies({{"b", 40}, {"c", -1}});
    QCOMPARE(changes.count(), 1);
    // The map is the complete set of results. "c" keeps -1 and is unchanged, but "b" is missing
    // and falls back to kNoLatency, which accounts for the one further notice.
    model.setLatencies({{"c", -1}});
    QCOMPARE(changes.count(), 2);
    QCOMPARE(model.index(1).data(ServerListModel::LatencyRole).toInt(), kNoLatency);
}

void TestServerListModel::oneLatencyAsItArrives()
{
    ServerListModel model;
    model.setEntries({entry("a"), entry("b"), entry("c")});
    // These results are set before the spy exists, so its count starts at zero for the single
    // updates.
    model.setLatencies({{"a", 30}, {"b", 50}});
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // setLatency() touches one row. Passing a map with just "b" to setLatencies() would have
    // cleared the 30 of "a".
    model.setLatency(QStringLiteral("b"), 7);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes[0][0].toModelIndex().row(), 1);
    QCOMPARE(changes[0][1].toModelIndex().row(), 1);
    QCOMPARE(model.index(1).data(ServerListModel::LatencyTextRole).toString(), QStringLiteral("7 ms"));
    // The other rows keep what they showed; the same result or an unlisted server changes nothing.
    QCOMPARE(model.index(0).data(ServerListModel::LatencyRole).toInt(), 30);
    QCOMPARE(model.index(2).data(ServerListModel::LatencyRole).toInt(), kNoLatency);
    model.setLatency(QStringLiteral("b"), 7);
    // "z" is not in the model, so there is no row to announce.
    model.setLatency(QStringLiteral("z"), 3);
    QCOMPARE(changes.count(), 1);
    model.setLatency(QStringLiteral("c"), -1);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(model.index(2).data(ServerListModel::LatencyTextRole).toString(), QStringLiteral("offline"));
}

void TestServerListModel::sortKeyFollowsTheProbe()
{
    ServerListModel model;
    // Handed over in another order than the store's.
    model.setEntries({entry("c", 2), entry("a", 0), entry("b", 1), entry("d", 3)});
    // "a" and "c" tie at 12, so their order values 0 and 2 decide; "d" follows with 900, and "b"
    // comes last because -1 outweighs any of these times.
    model.setLatencies({{"a", 12}, {"b", -1}, {"c", 12}, {"d", 900}});
    QStringList sorted;
    QList<int> rows{0, 1, 2, 3};
    // Row numbers are sorted and the model stays untouched. The key is compared as a 64-bit
    // integer, since it has to carry both the latency weight and the store's order.
    std::sort(rows.begin(), rows.end(), [&model](int x, int y) {
        return model.index(x).data(ServerListModel::SortRole).toLongLong() <
               model.index(y).data(ServerListModel::SortRole).toLongLong();
    });
    for (int row : rows)
        sorted << model.index(row).data(ServerListModel::PathRole).toString();
    // Fastest first, ties in the store's order, unanswered last.
    QCOMPARE(sorted, QStringList({"a", "c", "d", "b"}));
    QCOMPARE(latencyWeightOf(-1), 1000000);
    // A server without a result ranks behind the measured ones but ahead of one that failed to
    // answer. Other negative values count as no result, and 0 is a real measurement with the
    // lowest weight.
    QCOMPARE(latencyWeightOf(kNoLatency), 500000);
    QCOMPARE(latencyWeightOf(-7), 500000);
    QCOMPARE(latencyWeightOf(0), 0);
}

void TestServerListModel::currentMarkMoves()
{
    ServerListModel model;
    model.setEntries({entry("a", -1, true), entry("b"), entry("c")});
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // Rows 0 and 2 are not neighbours and are announced separately, so the unchanged row between
    // them is left out.
    model.setCurrent(QStringLiteral("c"));
    QCOMPARE(changes.count(), 2); // the old row and the new one
    QVERIFY(!model.index(0).data(ServerListModel::CurrentRole).toBool());
    QVERIFY(model.index(2).data(ServerListModel::CurrentRole).toBool());
    // An empty path matches no row and so takes the mark off the current one.
    model.setCurrent(QString());
    QVERIFY(!model.index(2).data(ServerListModel::CurrentRole).toBool());
}

void TestServerListModel::textsChangeInPlace()
{
    ServerListModel model;
    model.setEntries({entry("a")});
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setTexts(0, QStringLiteral("Lab"), QStringLiteral("192.0.2.9"));
    // Rows 5 and -1 lie outside a one-row model. Both calls must be ignored without a signal, so
    // the count below stays at 1.
    model.setTexts(5, QStringLiteral("none"), QString());
    model.setTexts(-1, QStringLiteral("none"), QString());
    QCOMPARE(changes.count(), 1);
    QCOMPARE(model.index(0).data(ServerListModel::NameRole).toString(), QStringLiteral("Lab"));
    QCOMPARE(model.index(0).data(ServerListModel::SubtitleRole).toString(), QStringLiteral("192.0.2.9"));
}

// Model tests need an event-capable core application but no widgets, so the variant without a GUI
// is enough.
QTEST_GUILESS_MAIN(TestServerListModel)
#include "test-server-list-model.moc"
