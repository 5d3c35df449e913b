// Privileged: runs v2ray inside a private network namespace; skips otherwise.
// orvo-xrayhost: the configuration it hands v2ray, its host log, what v2ray
// cannot speak, and that killing its group leaves no v2ray behind.
#include "platform/child-process.h"
#include "platform/process.h"
#include "service/backends/xray-probes.h"
#include "service/xrayhost/xray-host-config.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using OrvoPlatform::ChildProcess;

namespace {

// Given to prepare() as a quint32 but compared as qint64, because QJsonValue::toInteger() returns
// a 64-bit integer.
constexpr quint32 kMark = 0x4f52564f;

// Loads the stored client configuration of that name and puts socksPort into its first inbound, so
// a test can choose its own port: golden("vmess-plain", 10877) differs from the stored file only
// in inbounds[0].port.
QByteArray golden(const QString& name, quint16 socksPort)
{
    QFile f(QStringLiteral(ORVO_TEST_DATA_DIR "/xray/%1.xray-client.json").arg(name));
    f.open(QIODevice::ReadOnly);
    QJsonObject config = QJsonDocument::fromJson(f.readAll()).object();
    QJsonArray inbounds = config["inbounds"].toArray();
    // Qt's JSON values are copies, so the changed inbound has to be put back into the array and
    // the array back into the object; without both steps the stored port would remain.
    QJsonObject inbound = inbounds[0].toObject();
    inbound["port"] = socksPort;
    inbounds[0] = inbound;
    config["inbounds"] = inbounds;
    return QJsonDocument(config).toJson(QJsonDocument::Compact);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A killed process keeps its /proc entry until its parent reaps it, so state Z counts as dead. The
// text ") Z " is the end of the command name followed by the state field of stat.
bool processAlive(qint64 pid)
{
    return QFile::exists(QStringLiteral("/proc/%1").arg(pid)) &&
           !readAll(QStringLiteral("/proc/%1/stat").arg(pid)).contains(") Z ");
}

} // namespace

class TestXrayHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void marksEveryOutbound();
    void refusesWhatWouldGoPlain();
    void notesWhatV2rayIgnores();
    void runsV2rayAndKeepsItsOutput();
    void killedHostTakesV2rayAlong();
    void v2rayRefusalIsInTheHostLog_data();
    void v2rayRefusalIsInTheHostLog();
    void hostLogRollsOver();

private:
    std::unique_ptr<ChildProcess> startHost(const QByteArray& config, const QString& log);
    // Shared by the tests: startHost() overwrites one configuration file in it, while each host
    // run gets a log name of its own.
    QTemporaryDir dir;
    bool haveV2ray = false;
};

void TestXrayHost::initTestCase()
{
    haveV2ray = !QStandardPaths::findExecutable("v2ray").isEmpty();
}

void TestXrayHost::marksEveryOutbound()
{
    QByteArray out;
    QStringList warnings;
    QString error;
    QVERIFY(XrayHostConfig::prepare(golden("shadowsocks", 1080), kMark, &out, &warnings, &error));
    const QJsonObject config = QJsonDocument::fromJson(out).object();
    QCOMPARE(config["outbounds"][0]["streamSettings"]["sockopt"]["mark"].toInteger(), qint64(kMark));
    // prepare() refuses "reality", so the raw JSON text is changed to "tls" first. The checks that
    // follow look at the mark on each outbound and at the security setting, which has to survive
    // next to the added sockopt.
    QVERIFY(XrayHostConfig::prepare(golden("proxy-only-geo", 1080).replace("reality", "tls"), kMark, &out,
                                    &warnings, &error));
    for (const QJsonValue& o : QJsonDocument::fromJson(out)["outbounds"].toArray())
        QCOMPARE(o["streamSettings"]["sockopt"]["mark"].toInteger(), qint64(kMark));
    QCOMPARE(QJsonDocument::fromJson(out)["outbounds"][0]["streamSettings"]["security"].toString(),
             QString("tls"));
}

// Reality is refused for VLESS and for Trojan alike. Text that does not parse is refused with a
// message of its own, of which only the start is compared.
void TestXrayHost::refusesWhatWouldGoPlain()
{
    QByteArray out;
    QStringList warnings;
    QString error;
    QVERIFY(!XrayHostConfig::prepare(golden("vless-reality", 1080), kMark, &out, &warnings, &error));
    QCOMPARE(error, QString("v2ray cannot speak the security \"reality\" (it would connect without it)"));
    QVERIFY(!XrayHostConfig::prepare(golden("trojan-reality", 1080), kMark, &out, &warnings, &error));
    QVERIFY(!XrayHostConfig::prepare("{not json", kMark, &out, &warnings, &error));
    QVERIFY(error.startsWith("the client configuration is not a JSON object"));
}

void TestXrayHost::notesWhatV2rayIgnores()
{
    QByteArray out;
    QStringList warnings;
    QString error;
    QVERIFY(XrayHostConfig::prepare(golden("vless-tls", 1080), kMark, &out, &warnings, &error));
    QCOMPARE(warnings,
             QStringList({"v2ray does not speak the flow \"xtls-rprx-vision\"; only a server that does "
                          "not require it will answer"}));
    // Emptied so that the list compared below can hold nothing from the first profile.
    warnings.clear();
    QVERIFY(XrayHostConfig::prepare(golden("trojan-ws-fragment", 1080), kMark, &out, &warnings, &error));
    QCOMPARE(warnings,
             QStringList({"v2ray does not apply the fragment settings; the handshake goes unfragmented"}));
}

// Callers check the result for null before using it. The arguments are the configuration, the log
// and the index of the outbound interface; index 1 is lo, as the log line checked in
// runsV2rayAndKeepsItsOutput() shows.
std::unique_ptr<ChildProcess> TestXrayHost::startHost(const QByteArray& config, const QString& log)
{
    QFile f(dir.filePath("xray-client.json"));
    f.open(QIODevice::WriteOnly);
    f.write(config);
    // Closing flushes the file, so the host finds the whole configuration when it starts.
    f.close();
    ChildProcess::Options o;
    o.program = OrvoTest::programPath("orvo-xrayhost");
    o.arguments = {f.fileName(), log, "1"};
    OrvoPlatform::Result error;
    return ChildProcess::start(o, &error);
}

void TestXrayHost::runsV2rayAndKeepsItsOutput()
{
    QString why;
    if (!haveV2ray) QSKIP("v2ray is needed");
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    const QString log = dir.filePath("xray-host.log");
    auto host = startHost(golden("vmess-plain", 10877), log);
    QVERIFY(host);
    QVERIFY2(XrayProbes::waitSocksInbound(10877, 8000, &why), readAll(log).constData());
    // Polled, because the inbound can answer before this line is in the log.
    QTRY_VERIFY(readAll(log).contains("v2ray started (pid "));
    const QByteArray text = readAll(log);
    QVERIFY2(text.contains("xray host: outbound interface 1 (lo)"), text.constData());
    QVERIFY2(text.contains("V2Ray 4.34"), text.constData()); // v2ray's own output
    // Takes the text between "(pid ", five characters long, and the next ')': "v2ray started (pid
    // 4242)" gives 4242. Text that is no number gives 0, which the check below rejects.
    const qint64 v2rayPid = text.mid(text.indexOf("(pid ") + 5).split(')').value(0).toLongLong();
    QVERIFY(v2rayPid > 0 && processAlive(v2rayPid));
    QVERIFY(host->stop()); // the backend's group kill
    QTRY_VERIFY(!processAlive(v2rayPid));
    QTRY_VERIFY(XrayProbes::checkPortFree(10877, nullptr)); // its last connection closes after it
}

void TestXrayHost::killedHostTakesV2rayAlong()
{
    // kill -9 of the launcher alone, as when the daemon that owns it crashes.
    if (!haveV2ray) QSKIP("v2ray is needed");
    const QString log = dir.filePath("killed.log");
    auto host = startHost(golden("vmess-plain", 10880), log);
    QVERIFY(host);
    QTRY_VERIFY(readAll(log).contains("v2ray started (pid "));
    const QByteArray text = readAll(log);
    const qint64 v2rayPid = text.mid(text.indexOf("(pid ") + 5).split(')').value(0).toLongLong();
    QVERIFY(processAlive(v2rayPid));
    // Signals the host's pid alone, unlike the group kill of stop(), so v2ray's end has to follow
    // from the host's death. That takes a moment, hence QTRY_VERIFY, which polls for up to five
    // seconds.
    QVERIFY(OrvoPlatform::terminateProcess(host->pid()).ok());
    QTRY_VERIFY(!processAlive(v2rayPid));
}

void TestXrayHost::v2rayRefusalIsInTheHostLog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // This configuration gets past the host's own check and is turned down by v2ray, whose message
    // must reach the log. The second row is stopped by the host itself. Both must end in exit code
    // 1.
    QTest::newRow("Hysteria 2: v2ray's reason") << "hysteria"
                                                << "unknown transport protocol: hysteria";
    QTest::newRow("Reality: refused before v2ray")
        << "vless-reality"
        << "start failed: v2ray cannot speak the security \"reality\"";
}

void TestXrayHost::v2rayRefusalIsInTheHostLog()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    if (!haveV2ray) QSKIP("v2ray is needed");
    // Named after the row's configuration, so neither row can pass on text the other one logged.
    const QString log = dir.filePath(name + ".log");
    auto host = startHost(golden(name, 10878), log);
    QVERIFY(host);
    QVERIFY(host->waitForExit(10000));
    QVERIFY(host->stop());
    QCOMPARE(host->exitCode(), 1);
    QVERIFY2(readAll(log).contains(reason.toUtf8()), readAll(log).constData());
}

void TestXrayHost::hostLogRollsOver()
{
    if (!haveV2ray) QSKIP("v2ray is needed");
    const QString log = dir.filePath("rolled.log");
    QFile big(log);
    QVERIFY(big.open(QIODevice::WriteOnly));
    // One byte over 5 MiB, 5242881 bytes in all, which must turn up whole in the ".1" file.
    big.write(QByteArray(5 * 1024 * 1024 + 1, 'x'));
    big.close();
    // v2ray rejects this configuration, so the host exits by itself and leaves a known line to
    // look for in the new log.
    auto host = startHost(golden("hysteria", 10879), log);
    QVERIFY(host && host->waitForExit(10000));
    host->stop();
    QCOMPARE(QFileInfo(log + ".1").size(), qint64(5 * 1024 * 1024 + 1));
    // Had the host appended to the old file, the size here would be above 5 MiB.
    QVERIFY(QFileInfo(log).size() < 65536);
    QVERIFY(readAll(log).contains("unknown transport protocol: hysteria"));
}

QTEST_GUILESS_MAIN(TestXrayHost)
#include "test-xray-host.moc"
