// The provisioning section on its own, without the main window: its page
// table, the server card following the catalogue once per change, and the
// protocol install request refused or passed to page 13.
#include "gui/base/interface-state.h"
#include "gui/base/page-id.h"
#include "gui/profiles/server-catalog.h"
#include "gui/profiles/server-store.h"
#include "gui/provisioning/pages/server-card-page.h"
#include "gui/provisioning/pages/server-setup-page.h"
#include "gui/provisioning/provisioning-section.h"
#include "gui/widgets/bottom-sheets.h"
#include "tests/gui/widgets/recording-host.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <utility>

using P = OrvoUi::PageId;

class TestProvisioningSection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pageTable();
    void cardFollowsTheCatalogue();
    void installRequest_data();
    void installRequest();

private:
    QStringList toastTexts() const;

    QTemporaryDir root;
    RecordingHost rec;
    std::unique_ptr<BottomSheets> sheets;
    std::unique_ptr<InterfaceState> state;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<ServerStore> store;
    std::unique_ptr<ProvisioningSection> section;
    QList<P> shown;
    int subtitles = 0;
    int depth = 0;
    int deepest = 0;
    // Run inside the card's subtitle refresh (a change made while refreshing).
    std::function<void()> duringRefresh;
};

void TestProvisioningSection::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateFolders(root);
    OrvoTest::isolateUserFolders(root);
    QCoreApplication::setOrganizationName("ORVO");
    QCoreApplication::setApplicationName("orvo-gui");
}

void TestProvisioningSection::init()
{
    QFile::remove(root.filePath("settings.ini"));
    settings = std::make_unique<QSettings>(root.filePath("settings.ini"), QSettings::IniFormat);
    store = std::make_unique<ServerStore>(settings.get());
    sheets = std::make_unique<BottomSheets>(rec.host);
    state = std::make_unique<InterfaceState>();
    shown.clear();
    subtitles = 0;
    depth = deepest = 0;
    duringRefresh = nullptr;

    SectionContext context;
    context.window = rec.window.get();
    context.state = state.get();
    context.toolkit = &rec.host;
    context.sheets = sheets.get();
    context.showPage = [this](P page, bool) { shown << page; };
    ProvisioningPorts ports;
    ports.catalog = store->catalog();
    ports.servers = store.get();
    ports.currentProfile = [] { return QJsonObject(); };
    ports.serverDisplayName = [] { return QStringLiteral("Server 1"); };
    ports.serverCardSubtitle = [this] {
        ++subtitles;
        deepest = std::max(deepest, ++depth);
        if (duringRefresh) std::exchange(duringRefresh, nullptr)();
        --depth;
    };
    section = std::make_unique<ProvisioningSection>(context, ports, nullptr);
}

void TestProvisioningSection::cleanup()
{
    section.reset();
    sheets.reset();
    store.reset();
    settings.reset();
}

QStringList TestProvisioningSection::toastTexts() const
{
    QStringList texts;
    for (QLabel* label : rec.window->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

void TestProvisioningSection::pageTable()
{
    const QList<PageEntry> pages = section->pages();
    QList<P> ids;
    for (const PageEntry& entry : pages) {
        ids << entry.id;
        QVERIFY(entry.build);
    }
    QCOMPARE(ids, (QList<P>{P::ServerSetup, P::ServerCard, P::Share, P::OvpnInstall, P::ShareConnection,
                            P::ShareFullAccess}));
    // The share pages give way to home in simple mode; set-up and the card do not.
    QCOMPARE(pages[2].simpleModeRedirect, std::optional<P>(P::Home));
    QCOMPARE(pages[4].simpleModeRedirect, std::optional<P>(P::Home));
    QCOMPARE(pages[5].simpleModeRedirect, std::optional<P>(P::Home));
    QVERIFY(!pages[0].simpleModeRedirect && !pages[1].simpleModeRedirect);

    std::unique_ptr<QWidget> setup(pages[0].build());
    QCOMPARE(setup.get(), static_cast<QWidget*>(section->setupPage.data()));
    QCOMPARE(section->setupSecretEdit.data(), section->setupPage->secretEdit());
    // Leaving page 13 drops the request.
    section->pending.role = QStringLiteral("xray");
    pages[0].hidden();
    QVERIFY(section->pending.role.isEmpty());
}

void TestProvisioningSection::cardFollowsTheCatalogue()
{
    ServerCatalog* catalog = store->catalog();
    const QStringList paths{root.filePath("a.json"), root.filePath("b.json")};
    catalog->setList(paths); // no card yet: nothing to refresh
    QCOMPARE(subtitles, 0);

    std::unique_ptr<QWidget> card(section->buildServerCardPage());
    catalog->setCurrent(paths[0]);
    QCOMPARE(subtitles, 1);
    {
        ServerCatalog::Batch batch(catalog);
        catalog->setList({paths[1], paths[0]});
        catalog->setCurrent(paths[1]);
    }
    QCOMPARE(subtitles, 2); // one batch, one refresh
    // A change made during the refresh runs it once more afterwards, not inside it.
    QCOMPARE(catalog->currentPath(), paths[1]);
    duringRefresh = [catalog, paths] { catalog->follow(paths[1]); };
    catalog->setCurrent(paths[0]);
    QCOMPARE(subtitles, 4);
    QCOMPARE(deepest, 1);
    catalog->setCurrent(catalog->currentPath()); // no change
    QCOMPARE(subtitles, 4);
}

void TestProvisioningSection::installRequest_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QList<P>>("pages");
    QTest::addColumn<QString>("role");
    QTest::newRow("tunnel up") << true << "wireguard"
                               << "Cannot change the protocol while a tunnel is connected." << QList<P>{}
                               << "";
    QTest::newRow("unknown id") << false << "nope"
                                << "This protocol is not installed on the server." << QList<P>{} << "";
    QTest::newRow("install") << false << "wireguard"
                             << "" << QList<P>{P::ServerSetup} << "wireguard";
    QTest::newRow("openvpn options") << false << "openvpn"
                                     << "" << QList<P>{P::OvpnInstall} << "openvpn";
}

void TestProvisioningSection::installRequest()
{
    QFETCH(bool, connected);
    QFETCH(QString, id);
    QFETCH(QString, toast);
    QFETCH(QList<P>, pages);
    QFETCH(QString, role);
    state->setTunnelConnected(connected);
    section->pending.requestRemoval(QStringLiteral("xray")); // a stale request
    section->triggerProtocolInstall(id);
    QCOMPARE(shown, pages);
    QCOMPARE(section->pending.role, role);
    QVERIFY(section->pending.removalTarget.isEmpty());
    if (!toast.isEmpty()) QVERIFY2(toastTexts().contains(toast), qPrintable(toastTexts().join('|')));
}

QTEST_MAIN(TestProvisioningSection)
#include "test-provisioning-section.moc"
