// The profiles section alone, without a window: it follows the catalogue on
// its own and reaches the other subsystems only through the ports it is given.
#include "gui/base/interface-state.h"
#include "gui/profiles/pages/add-connection-page.h"
#include "gui/profiles/pages/servers-page.h"
#include "gui/profiles/profiles-section.h"
#include "gui/profiles/server-list-model.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/toolkit-host.h"
#include "tests/gui/profiles/profile-fixtures.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using OrvoTest::json;

namespace {

const QString kLink = QStringLiteral("vless://11111111-2222-3333-4444-555555555555@vpn.example.org:8443"
                                     "?type=tcp&security=reality&pbk=PUBKEY&sni=www.example.com&sid=ab12");
const char kProfile[] = R"({"serverIpv4AddrIn":"192.0.2.1","privateKey":"k"})";

} // namespace

class TestProfilesSection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void followsTheCatalogueItself();
    void protocolRemovalGoesThroughItsPorts();
    void importEnteredUsesTheAddPage();

private:
    QTemporaryDir root_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<ServerCatalog> catalog_;
    std::unique_ptr<ServerStore> store_;
    std::unique_ptr<InterfaceState> state_;
    ToolkitHost toolkit_;
    ProfilesPorts ports_;
    QStringList calls_;
    ProfilesSection* section_ = nullptr;
};

void TestProfilesSection::initTestCase()
{
    QVERIFY(root_.isValid());
    OrvoTest::isolateFolders(root_);
    OrvoTest::isolateUserFolders(root_);
    QCoreApplication::setOrganizationName("ORVO");
    QCoreApplication::setApplicationName("orvo-gui");
}

void TestProfilesSection::init()
{
    QDir(ServerStore::serversDir()).removeRecursively();
    QFile::remove(root_.filePath("settings.ini"));
    calls_.clear();
    window_ = std::make_unique<QWidget>();
    window_->resize(380, 760);
    settings_ = std::make_unique<QSettings>(root_.filePath("settings.ini"), QSettings::IniFormat);
    catalog_ = std::make_unique<ServerCatalog>(settings_.get());
    catalog_->setDefaultPath(root_.filePath("orvo-config.json"));
    store_ = std::make_unique<ServerStore>(catalog_.get());
    state_ = std::make_unique<InterfaceState>();
    toolkit_ = ToolkitHost{};
    toolkit_.window = window_.get();
    auto* sheets = new BottomSheets(toolkit_); // the window's child
    SectionContext context;
    context.window = window_.get();
    context.state = state_.get();
    context.toolkit = &toolkit_;
    context.sheets = sheets;
    context.showPage = [this](OrvoUi::PageId page, bool) {
        calls_ << QStringLiteral("page %1").arg(static_cast<int>(page));
    };
    context.goBack = [] {};
    context.currentPage = [] { return -1; };
    context.appendLog = [](const QString&) {};
    ports_ = ProfilesPorts{};
    ports_.catalog = catalog_.get();
    ports_.servers = store_.get();
    ports_.settings = settings_.get();
    ports_.serverLatencies = [] { return QHash<QString, int>(); };
    ports_.triggerProtocolInstall = [this](const QString& id) { calls_ << "install " + id; };
    ports_.requestProtocolRemoval = [this](const QString& id) { calls_ << "removal " + id; };
    section_ = new ProfilesSection(context, ports_, window_.get());
}

void TestProfilesSection::cleanup()
{
    window_.reset();
    store_.reset();
    catalog_.reset();
    settings_.reset();
    state_.reset();
}

// Nobody refreshes the section by hand: each catalogue change reaches its
// servers page and its listeners once.
void TestProfilesSection::followsTheCatalogueItself()
{
    std::unique_ptr<QWidget> page(section_->buildServersPage());
    QCOMPARE(section_->serversPage->model()->rowCount(), 0);
    QSignalSpy listChanged(section_, &ProfilesSection::serverListChanged);
    const QString first = store_->writeServerFile(json(kProfile));
    const QString second = store_->writeServerFile(json(kProfile));
    {
        ServerCatalog::Batch batch(catalog_.get());
        store_->addToServerList(first);
        store_->addToServerList(second);
        catalog_->setCurrent(first);
    }
    QCOMPARE(listChanged.count(), 1);
    QCOMPARE(section_->serversPage->model()->rowCount(), 2);
    catalog_->setCurrent(second);
    QCOMPARE(listChanged.count(), 2);
    QCOMPARE(catalog_->currentPath(), second);
}

// A removal is the set-up page's: the section asks for it, then for the run.
void TestProfilesSection::protocolRemovalGoesThroughItsPorts()
{
    section_->removeProtocolConfirmed(QStringLiteral("awg"));
    QCOMPARE(calls_, (QStringList{"removal awg", "install awg"}));
}

void TestProfilesSection::importEnteredUsesTheAddPage()
{
    std::unique_ptr<QWidget> page(section_->buildConfigPage());
    section_->importEntered(kLink);
    QCOMPARE(section_->addPage->keyEdit()->text(), kLink);
    QCOMPARE(store_->serverFiles().size(), 1);
    QCOMPARE(catalog_->currentPath(), store_->serverFiles().first());
}

QTEST_MAIN(TestProfilesSection)
#include "test-profiles-section.moc"
