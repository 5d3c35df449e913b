// The split-tunnel driver model: it accepts each code's record and nothing else.
#include "platform/split-driver-device.h"

#include <QTest>

#include <cstring>

using namespace OrvoPlatform;

// Drives the model through its device calls, checks the numeric results, then reads back the state
// the model recorded. That state is reached through static functions and outlives a single device
// object, so init() reloads the driver between runs. The layouts pair sends one record per data
// row to a newly opened device; the other tests cover opening, stored values and a forced failure.
class TestSplitDriverDevice : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void openNeedsTheLoadedDriver();
    void layouts_data();
    void layouts();
    void keepsWhatItWasGiven();
};

void TestSplitDriverDevice::init()
{
    // Qt Test runs init() again for each data row. Unloading before loading starts the call log
    // empty, which layouts() needs when it expects exactly 1 or 0 entries.
    SplitDriverDevice::setLoaded(false);
    SplitDriverDevice::setLoaded(true);
}

void TestSplitDriverDevice::openNeedsTheLoadedDriver()
{
    SplitDriverDevice a, b;
    QCOMPARE(a.open("\\\\.\\Other"), 2);
    QCOMPARE(a.control(SplitIoctl::ClearRules, nullptr, 0, nullptr, 0), 6);
    QCOMPARE(a.open(SplitDriverDevice::kDevicePath), 0);
    QCOMPARE(b.open(SplitDriverDevice::kDevicePath), 32); // no sharing
    // While a holds the device, b gets 32, so a must let go before the 2 below can be put down to
    // the unloading.
    a.close();
    SplitDriverDevice::setLoaded(false);
    QCOMPARE(b.open(SplitDriverDevice::kDevicePath), 2);
}

void TestSplitDriverDevice::layouts_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("result");

    SplitAppRuleRecord rule{};
    std::u16string path = u"/usr/bin/app";
    std::copy(path.begin(), path.end(), rule.path);
    rule.action = 1;
    // Takes a deep copy of the record's raw bytes, so changing bypass.mode further down leaves the
    // row already added as it was.
    auto bytes = [](const auto& record) {
        return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
    };
    QTest::newRow("app rule") << SplitIoctl::AddAppRule << bytes(rule) << 0;
    // The contents are valid and just the tail is cut off, so the length alone causes the 87.
    QTest::newRow("app rule short") << SplitIoctl::AddAppRule << bytes(rule).left(524) << 87;
    SplitAppRuleRecord badAction = rule;
    badAction.action = 2;
    QTest::newRow("app rule action 2") << SplitIoctl::AddAppRule << bytes(badAction) << 87;
    SplitAppRuleRecord unterminated = rule;
    // Overwrites the terminating zero as well, leaving no end to the string within the array.
    std::fill(std::begin(unterminated.path), std::end(unterminated.path), u'a');
    QTest::newRow("path fills all 260 units") << SplitIoctl::AddAppRule << bytes(unterminated) << 87;
    QTest::newRow("empty path") << SplitIoctl::AddAppRule << bytes(SplitAppRuleRecord{}) << 87;
    const int32_t one = 1, two = 2;
    QTest::newRow("default action") << SplitIoctl::SetDefaultAction << bytes(one) << 0;
    QTest::newRow("default action 2") << SplitIoctl::SetDefaultAction << bytes(two) << 87;
    SplitBypassRecord bypass{1, 0xC0000201u, 0x100000002ull, {}};
    QTest::newRow("bypass") << SplitIoctl::SetBypassConfig << bytes(bypass) << 0;
    bypass.mode = 3;
    QTest::newRow("bypass mode 3") << SplitIoctl::SetBypassConfig << bytes(bypass) << 87;
    // Four bytes is the right size here, so it is the value 0 that is refused.
    QTest::newRow("pid 0") << SplitIoctl::AddPid << bytes(uint32_t(0)) << 87;
    QTest::newRow("clear with input") << SplitIoctl::ClearPids << bytes(one) << 87;
    QTest::newRow("unknown code") << quint32(0x222028) << QByteArray() << 1;
}

void TestSplitDriverDevice::layouts()
{
    QFETCH(quint32, code);
    QFETCH(QByteArray, input);
    QFETCH(int, result);
    SplitDriverDevice d;
    QCOMPARE(d.open(SplitDriverDevice::kDevicePath), 0);
    QCOMPARE(
        d.control(code, input.isEmpty() ? nullptr : input.constData(), quint32(input.size()), nullptr, 0),
        result);
    // A refused request must leave no entry in the log, and an accepted one exactly one; open()
    // adds none.
    QCOMPARE(SplitDriverDevice::state().calls.size(), result == 0 ? 1 : 0);
}

void TestSplitDriverDevice::keepsWhatItWasGiven()
{
    SplitDriverDevice d;
    QCOMPARE(d.open(SplitDriverDevice::kDevicePath), 0);
    SplitNameRuleRecord name{};
    std::u16string text = u"app.exe";
    std::copy(text.begin(), text.end(), name.name);
    QCOMPARE(d.control(SplitIoctl::AddNameRule, &name, sizeof name, nullptr, 0), 0);
    const uint32_t pid = 4242;
    QCOMPARE(d.control(SplitIoctl::AddPid, &pid, sizeof pid, nullptr, 0), 0);
    QCOMPARE(SplitDriverDevice::state().nameRules, QStringList{"app.exe"});
    QCOMPARE(SplitDriverDevice::state().pids, QList<quint32>{4242});
    QCOMPARE(d.control(SplitIoctl::ClearNameRules, nullptr, 0, nullptr, 0), 0);
    QVERIFY(SplitDriverDevice::state().nameRules.isEmpty());
    // The same pid was accepted above, so the 31 can come from nothing but this setting.
    SplitDriverDevice::setFailure(SplitIoctl::AddPid, 31);
    QCOMPARE(d.control(SplitIoctl::AddPid, &pid, sizeof pid, nullptr, 0), 31);
    SplitDriverDevice::setFailure(0, 0);
}

QTEST_GUILESS_MAIN(TestSplitDriverDevice)
#include "test-split-driver-device.moc"
