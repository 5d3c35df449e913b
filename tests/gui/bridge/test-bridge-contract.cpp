// The bridge's meta-object is the contract of another front end: it resolves
// every signal, invokable and property by name and by index. The indices are
// relative to the class's own part of its meta-object (methodOffset() and
// propertyOffset()): QObject's members (destroyed, objectNameChanged,
// deleteLater, ...) come before them and are not part of the contract.
#include "gui/bridge/mobile-bridge.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QTest>

namespace {

struct Member
{
    int index;
    const char* returnType;
    const char* signature;
    const char* parameterNames; // comma-separated
    bool isConst;
};

// Signals 0..10, then the invokables 11..110, in declaration order.
const Member kMembers[] = {
    {0, "void", "mobileGoAdd()", "", false},
    {1, "void", "mobileToast(QString,bool)", "text,error", false},
    {2, "void", "mobileBackupConfirm(QString)", "json", false},
    {3, "void", "mobileNewsChanged()", "", false},
    {4, "void", "mobileSetupLog(QString)", "line", false},
    {5, "void", "mobileSetupHostKey(QString)", "fp", false},
    {6, "void", "mobileSetupDone(QString)", "configJson", false},
    {7, "void", "mobileSetupFail(QString,int)", "reason,code", false},
    {8, "void", "mobileHealthChanged()", "", false},
    {9, "void", "mobileInsetsChanged()", "", false},
    {10, "void", "mobileStateChanged()", "", false},
    {11, "void", "mobileConnect()", "", false},
    {12, "void", "mobileDisconnect()", "", false},
    {13, "void", "mobileImportLink(QString)", "s", false},
    {14, "void", "mobileSwitchProtocol(QString)", "id", false},
    {15, "QVariantList", "mobileServers()", "", true},
    {16, "void", "mobileSelectServer(QString)", "path", false},
    {17, "QVariantMap", "mobileServerCard(QString)", "path", true},
    {18, "void", "mobileRenameServer(QString,QString)", "path,name", false},
    {19, "void", "mobileDeleteServer(QString)", "path", false},
    {20, "QVariantList", "mobileProtocols()", "", true},
    {21, "void", "mobilePickFile()", "", false},
    {22, "void", "mobilePickQr()", "", false},
    {23, "void", "mobilePickQrCamera()", "", false},
    {24, "QVariantList", "mobileSubscriptions()", "", true},
    {25, "void", "mobileDeleteSubscription(QString)", "id", false},
    {26, "void", "mobileCopyText(QString)", "t", false},
    {27, "QString", "mobileClipboard()", "", true},
    {28, "void", "mobileToggleKillSwitch()", "", false},
    {29, "QVariantMap", "mobileGeo()", "", true},
    {30, "void", "mobileSetGeoEnabled(bool)", "on", false},
    {31, "void", "mobileSetGeoCategory(QString,bool)", "code,on", false},
    {32, "void", "mobileClearProtoProfile(QString)", "id", false},
    {33, "void", "mobileRemoveProto(QString)", "id", false},
    {34, "void", "mobileInstallProtocol(QString)", "id", false},
    {35, "int", "mobileOvpnLivePort()", "", true},
    {36, "QString", "mobileOvpnLiveTransport()", "", true},
    {37, "void", "mobileOvpnInstall(QString,int)", "transport,port", false},
    {38, "QVariantMap", "mobileProtoClient()", "", true},
    {39, "bool", "mobileSetProtoClient(QVariantMap)", "vals", false},
    {40, "QString", "mobileAddHysteria(QVariantMap)", "f", false},
    {41, "void", "mobileSetSetting(QString,bool)", "key,value", false},
    {42, "void", "mobileSyncBootPrefs()", "", false},
    {43, "void", "mobileSetupStart(QString,int,QString,QString,QString,QString)",
     "host,port,user,secret,role,envExtra", false},
    {44, "void", "mobileSetupCancel()", "", false},
    {45, "void", "mobileSetupApproveHostKey(bool)", "ok", false},
    {46, "int", "mobileBottomInset()", "", true},
    {47, "int", "mobileImeHeight()", "", true},
    {48, "QVariantList", "mobileShareProtos()", "", true},
    {49, "QStringList", "mobileShareFormats(QString)", "proto", true},
    {50, "void", "mobileShareSetName(QString)", "n", false},
    {51, "void", "mobileShareRun(QString,int,bool)", "proto,formatIdx,fullAccess", false},
    {52, "void", "mobileShareCopyRun(QString,int)", "proto,formatIdx", false},
    {53, "void", "mobileSharePrepare(QString,int)", "proto,formatIdx", false},
    {54, "QString", "mobileShareConfigText()", "", true},
    {55, "QString", "mobileShareNativeString()", "", true},
    {56, "QString", "mobileShareNote()", "", true},
    {57, "QString", "mobileShareHeader()", "", true},
    {58, "int", "mobileShareQrCount()", "", true},
    {59, "QString", "mobileShareQrPath(int)", "i", false},
    {60, "void", "mobileShareCopy(bool)", "native", false},
    {61, "void", "mobileShareSaveFile()", "", false},
    {62, "QString", "mobileShareStatus()", "", true},
    {63, "QString", "mobileShareContentHeader()", "", true},
    {64, "void", "mobileShareSend()", "", false},
    {65, "QVariantMap", "mobileSplitSites()", "", true},
    {66, "bool", "mobileSplitSetSites(bool,int,QStringList)", "enabled,mode,sites", false},
    {67, "QVariantMap", "mobileSplitApps()", "", true},
    {68, "bool", "mobileSplitSetApps(bool,int,QStringList)", "enabled,mode,paths", false},
    {69, "void", "mobileSplitImportSitesText(QString)", "json", false},
    {70, "QString", "mobileSplitSitesJson()", "", true},
    {71, "void", "mobileSplitPickSites()", "", false},
    {72, "void", "mobileSplitSaveSites()", "", false},
    {73, "QVariantMap", "mobileDns()", "", true},
    {74, "void", "mobileSetDns(QString,QString)", "primary,secondary", false},
    {75, "QStringList", "mobileKsExceptions()", "", true},
    {76, "bool", "mobileKsAdd(QString)", "ip", false},
    {77, "void", "mobileKsRemove(QString)", "ip", false},
    {78, "void", "mobileKsSet(QStringList)", "ips", false},
    {79, "QString", "mobileKsJson()", "", true},
    {80, "void", "mobileKsImportText(QString,bool)", "json,replace", false},
    {81, "void", "mobileKsPick(bool)", "replace", false},
    {82, "void", "mobileKsSave()", "", false},
    {83, "void", "mobileBackupMake()", "", false},
    {84, "void", "mobileBackupPick()", "", false},
    {85, "QString", "mobileNewsJson()", "", false},
    {86, "void", "mobileNewsMarkAll()", "", false},
    {87, "void", "mobileNewsRead(int)", "i", false},
    {88, "int", "mobileNewsUnread()", "", false},
    {89, "bool", "mobileLoggingEnabled()", "", false},
    {90, "void", "mobileSetLoggingEnabled(bool)", "on", false},
    {91, "QString", "mobileLogSizes()", "", false},
    {92, "QString", "mobileLogText(QString)", "stream", false},
    {93, "double", "mobileLogPos()", "", false},
    {94, "QString", "mobileLogTail(QString,double)", "stream,pos", false},
    {95, "void", "mobileLogCopy(QString)", "stream", false},
    {96, "void", "mobileLogClear()", "", false},
    {97, "void", "mobileLogSaveStream(QString)", "stream", false},
    {98, "void", "mobileLogSaveAll()", "", false},
    {99, "bool", "mobileHasCrashReport()", "", false},
    {100, "void", "mobileSendCrashReport()", "", false},
    {101, "QString", "mobileHealthJson()", "", false},
    {102, "void", "mobileHealthProbe()", "", false},
    {103, "void", "mobileHealthReset()", "", false},
    {104, "QString", "mobileNetworksJson()", "", false},
    {105, "QString", "mobileHistoryJson()", "", false},
    {106, "QString", "mobileQualityJson()", "", false},
    {107, "void", "mobileBackupRestore(QString)", "json", false},
    {108, "QString", "mobileInstalledAppsJson()", "", true},
    {109, "void", "mobileCloseApp()", "", false},
    {110, "void", "mobileSetLanguage(QString)", "code", false},
};

} // namespace

class TestBridgeContract : public QObject
{
    Q_OBJECT

private slots:
    void methodCounts();
    void methods_data();
    void methods();
    void properties_data();
    void properties();
    void signatureLookupFindsTheSameIndex();
};

void TestBridgeContract::methodCounts()
{
    const QMetaObject& meta = MobileBridge::staticMetaObject;
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 111);
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 4);
    QCOMPARE(meta.constructorCount(), 0);
    QCOMPARE(meta.superClass(), &QObject::staticMetaObject);
}

void TestBridgeContract::methods_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("returnType");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QByteArray>("parameterNames");
    QTest::addColumn<bool>("isConst");
    for (const Member& member : kMembers)
        QTest::newRow(member.signature)
            << member.index << QByteArray(member.returnType) << QByteArray(member.signature)
            << QByteArray(member.parameterNames) << member.isConst;
}

void TestBridgeContract::methods()
{
    QFETCH(int, index);
    QFETCH(QByteArray, returnType);
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, parameterNames);
    QFETCH(bool, isConst);
    const QMetaObject& meta = MobileBridge::staticMetaObject;
    const QMetaMethod method = meta.method(meta.methodOffset() + index);
    QVERIFY(method.isValid());
    QCOMPARE(method.methodSignature(), signature);
    QCOMPARE(QByteArray(method.typeName()), returnType);
    QCOMPARE(method.parameterNames(),
             parameterNames.isEmpty() ? QList<QByteArray>() : parameterNames.split(','));
    QCOMPARE(method.isConst(), isConst);
    QCOMPARE(method.methodType(), index <= 10 ? QMetaMethod::Signal : QMetaMethod::Method);
    QCOMPARE(method.access(), QMetaMethod::Public);
}

void TestBridgeContract::properties_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("notify"); // empty: constant
    QTest::newRow("mobileState") << 0 << QByteArray("mobileState") << QByteArray("QVariantMap")
                                 << QByteArray("mobileStateChanged()");
    QTest::newRow("mobileQmlUi") << 1 << QByteArray("mobileQmlUi") << QByteArray("bool") << QByteArray();
    QTest::newRow("mobileTopInset") << 2 << QByteArray("mobileTopInset") << QByteArray("int")
                                    << QByteArray("mobileInsetsChanged()");
    QTest::newRow("mobileBottomInset")
        << 3 << QByteArray("mobileBottomInset") << QByteArray("int") << QByteArray("mobileInsetsChanged()");
}

void TestBridgeContract::properties()
{
    QFETCH(int, index);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, notify);
    const QMetaObject& meta = MobileBridge::staticMetaObject;
    const QMetaProperty property = meta.property(meta.propertyOffset() + index);
    QCOMPARE(QByteArray(property.name()), name);
    QCOMPARE(QByteArray(property.typeName()), type);
    QVERIFY(property.isReadable());
    QVERIFY(!property.isWritable());
    QVERIFY(!property.isResettable());
    QCOMPARE(property.isConstant(), notify.isEmpty());
    QCOMPARE(property.hasNotifySignal(), !notify.isEmpty());
    if (!notify.isEmpty()) QCOMPARE(property.notifySignal().methodSignature(), notify);
}

// A front end that resolves by name lands on the index it was promised.
void TestBridgeContract::signatureLookupFindsTheSameIndex()
{
    const QMetaObject& meta = MobileBridge::staticMetaObject;
    for (const Member& member : kMembers) {
        const int found =
            member.index <= 10 ? meta.indexOfSignal(member.signature) : meta.indexOfMethod(member.signature);
        QCOMPARE(found - meta.methodOffset(), member.index);
    }
}

QTEST_GUILESS_MAIN(TestBridgeContract)
#include "test-bridge-contract.moc"
