// The section's page table, pages 13 and 18, the set-up run from Continue to
// the merged server file, the protocol install request, management commands
// and the maintenance actions of the server card (the card and the share
// pages: provisioning-section-sharing.cpp).
#include "gui/provisioning/provisioning-section.h"

#include "gui/base/interface-state.h"
#include "gui/base/text-translation.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/profiles/server-store.h"
#include "gui/provisioning/host-port.h"
#include "gui/provisioning/install-merge.h"
#include "gui/provisioning/management-ssh.h"
#include "gui/provisioning/pages/host-key-sheet.h"
#include "gui/provisioning/pages/ovpn-install-page.h"
#include "gui/provisioning/pages/ovpn-install-sheet.h"
#include "gui/provisioning/pages/server-setup-page.h"
#include "gui/provisioning/pages/setup-progress-panel.h"
#include "gui/provisioning/server-maintenance.h"
#include "gui/provisioning/setup-progress.h"
#include "gui/provisioning/share-client-store.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/page-navigation.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/ready-sheets.h"
#include "gui/widgets/seg-cell.h"
#include "gui/widgets/segmented-control.h"
#include "gui/widgets/toasts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using P = OrvoUi::PageId;

namespace {

bool isCatalogueId(const QString& id)
{
    for (const ProtocolInfo& info : protoCatalogue()) {
        if (info.id == id) return true;
    }
    return false;
}

} // namespace

ProvisioningSection::ProvisioningSection(const SectionContext& context, Ports ports, QObject* parent)
    : QObject(parent), context(context), ports(std::move(ports))
{
    if (this->ports.catalog)
        connect(this->ports.catalog, &ServerCatalog::changed, this, &ProvisioningSection::onServersChanged);
}

ProvisioningSection::~ProvisioningSection()
{
    delete shareClientRecords;
}

QList<PageEntry> ProvisioningSection::pages()
{
    return {
        {P::ServerSetup, [this] { return buildServerSetupPage(); }, [this] { return showServerSetupHint(); },
         [this] { return leaveServerSetupPage(); }},
        {P::ServerCard, [this] { return buildServerCardPage(); }, [this] { return refreshServerCardPage(); }},
        {P::Share, [this] { return buildSharePage(); }, [this] { return refreshShareSource(); }, nullptr,
         P::Home},
        {P::OvpnInstall, [this] { return buildOvpnInstallPage(); }, nullptr,
         [this] { return leaveOvpnInstallPage(); }},
        {P::ShareConnection, [this] { return buildShareConnPage(); },
         [this] { return refreshShareConnPage(); }, nullptr, P::Home},
        {P::ShareFullAccess, [this] { return buildShareFullAccessPage(); },
         [this] { return refreshShareSource(); }, nullptr, P::Home}};
}

// The card shows the current server: every change of the list, the current
// server or its file refreshes it, once; a change made meanwhile runs it again.
void ProvisioningSection::onServersChanged()
{
    serversPending = true;
    if (serversRefreshing) return;
    serversRefreshing = true;
    while (serversPending) {
        serversPending = false;
        refreshServerCardPage();
    }
    serversRefreshing = false;
}

void ProvisioningSection::showToast(const QString& text, int durationMs, bool error, bool accent)
{
    if (context.toolkit) ::showToast(*context.toolkit, text, durationMs, error, accent);
}

void ProvisioningSection::askQuestion(const QString& title, const QString& text, const QString& okLabel,
                                      const QString& cancelLabel, std::function<void()> onOk)
{
    ::openQuestionSheet(*context.sheets, title, text, okLabel, cancelLabel, std::move(onOk), false, false);
}

// ---- page 13: server set-up ------------------------------------------------------

QWidget* ProvisioningSection::buildServerSetupPage()
{
    auto* page = new ServerSetupPage(*context.toolkit);
    setupPage = page;
    setupAddressEdit = page->addressEdit();
    setupUserEdit = page->userEdit();
    setupSecretEdit = page->secretEdit();
    secretEyeButton = page->eyeButton();
    setupContinueButton = page->continueButton();
    setupIntroLabel = page->introLabel();
    setupActionLabel = page->progressPanel()->actionLabel();
    setupProtocolLabel = page->progressPanel()->protocolLabel();
    connect(page, &ServerSetupPage::continueClicked, this, &ProvisioningSection::onSetupContinue);
    return page;
}

void ProvisioningSection::showServerSetupHint()
{
    if (setupIntroLabel) setupIntroLabel->setText(sshHintText(pending.role));
}

void ProvisioningSection::leaveServerSetupPage()
{
    pending.clear();
}

QStringList ProvisioningSection::installSteps(bool removal)
{
    return SetupProgress::installSteps(removal);
}

void ProvisioningSection::onSetupContinue()
{
    bootLog(QStringLiteral("setup: Continue clicked"));
    if (!setupPage) return;
    if (setupPage->isInstalling()) {
        // The runner reports the cancel as a failure, which brings the form back.
        setupPage->markCancelled();
        if (setupRunner) setupRunner->cancel();
        return;
    }
    ServerSetupPage::Form form;
    if (!setupPage->readForm(&form)) return;
    const HostPort target = splitHostPort(form.address);
    auto* runner = new SshRunner(this);
    if (!setupScriptPath.isEmpty()) runner->scriptPath = setupScriptPath;
    runner->client = setupClient;
    runner->envExtra = pending.extraLines();
    const SetupRun run = pending.take(target.host, target.port, form.user, form.secret);
    const bool removal = run.isRemoval();
    setupPage->enterRunning(removal, protoTitle(removal ? run.removalTarget : run.serverRole()));
    const QPointer<SshRunner> guard(runner);
    // A cancelled run may still report after the next one started: only the
    // current run reaches the page.
    connect(runner, &SshRunner::logLine, this, [this, guard, removal](const QString& line) {
        if (guard == setupRunner) onSetupLogLine(line, removal);
    });
    connect(runner, &SshRunner::succeeded, this,
            [this, run](const QString& json) { onSetupSucceeded(run, json); });
    connect(runner, &SshRunner::failed, this, &ProvisioningSection::onSetupFailed);
    connect(runner, &SshRunner::hostKeyQuestion, this, [this, guard](const HostKeyQuestion& question) {
        setupKeySheet = showHostKeyQuestion(question, [guard](bool trust) {
            if (guard) guard->answerHostKey(trust);
        });
    });
    setupRunner = runner;
    runner->start(run.host, run.port, run.user, run.secret, run.serverRole());
}

void ProvisioningSection::onSetupLogLine(const QString& line, bool removal)
{
    if (setupPage) setupPage->takeRunLine(line, removal);
}

void ProvisioningSection::onSetupFailed(const QString& reason, int code)
{
    auto* runner = qobject_cast<SshRunner*>(sender());
    if (runner) runner->deleteLater();
    if (runner && runner != setupRunner) return;
    const bool wasRunning = setupPage && setupPage->isInstalling();
    resetSetupContinue();
    if (wasRunning) {
        setupPage->takeRunLine(QStringLiteral("[ORVO] ERROR: %1").arg(reason), false);
        bootLog(QStringLiteral("uni100: setup failed code=%1").arg(code));
        showToast(t("ErrorCode: %1. %2", "Код ошибки: %1. %2").arg(code).arg(reason), 9000, true);
    }
}

void ProvisioningSection::resetSetupContinue()
{
    // A key question still open belongs to the run that ended.
    if (setupKeySheet && context.sheets->sheetOverlay == setupKeySheet) context.sheets->closeSheet();
    if (setupPage) setupPage->resetForm();
}

void ProvisioningSection::tickSetupProgress()
{
    if (setupPage) setupPage->progressPanel()->tick();
}

void ProvisioningSection::clickSetupContinue()
{
    // Pressed for the user: a run in progress is never cancelled by it.
    QTimer::singleShot(0, this, [this] {
        if (setupContinueButton && !(setupPage && setupPage->isInstalling())) setupContinueButton->click();
    });
}

QFrame* ProvisioningSection::showHostKeyQuestion(const HostKeyQuestion& question,
                                                 std::function<void(bool)> answer)
{
    return openHostKeySheet(*context.sheets, question, std::move(answer));
}

// ---- the result of a run ---------------------------------------------------------

void ProvisioningSection::onSetupSucceeded(const SetupRun& run, const QString& configJson)
{
    resetSetupContinue();
    if (setupRunner) setupRunner->deleteLater();
    InstallOutcome outcome;
    {
        // The lists redraw once, after the old server's tunnel went down.
        ServerCatalog::Batch batch(ports.catalog);
        outcome = InstallMerge::apply(*ports.servers, run, configJson, context.state->tunnelConnected());
        if (outcome.ok && outcome.deactivate) disconnectForServerChange();
    }
    if (!outcome.ok) {
        if (outcome.code != 0)
            showToast(t("ErrorCode: %1. %2", "Код ошибки: %1. %2").arg(outcome.code).arg(outcome.error), 9000,
                      true);
        else if (!outcome.error.isEmpty())
            showToast(outcome.error, 6000, true);
        return;
    }
    if (outcome.next == InstallOutcome::Next::Home) {
        showToast(outcome.toast, 6000);
        context.showPage(P::Home, true);
        return;
    }
    refreshServerCardPage();
    context.showPage(P::ServerCard, true);
    showToast(outcome.toast, run.isRemoval() ? 4500 : 6000);
}

// ---- page 18 and the protocol install request ------------------------------------

QWidget* ProvisioningSection::buildOvpnInstallPage()
{
    auto* page = new OvpnInstallPage(*context.toolkit);
    ovpnInstallPage = page;
    ovpnPortEdit = page->portEdit();
    ovpnPortField = page->portField();
    ovpnUdpCell = page->udpCell();
    ovpnTcpCell = page->tcpCell();
    connect(page, &OvpnInstallPage::transportChosen, this, &ProvisioningSection::selectOvpnTransport);
    connect(page, &OvpnInstallPage::installClicked, this, &ProvisioningSection::startOvpnInstall);
    connect(page, &OvpnInstallPage::moreDetailedClicked, this, &ProvisioningSection::showOvpnInstallSheet);
    selectOvpnTransport(ovpnInstallTransport); // the segment's look before the first opening
    return page;
}

void ProvisioningSection::leaveOvpnInstallPage()
{
    pending.clear();
}

QJsonObject ProvisioningSection::currentServerProfile()
{
    return ports.currentProfile ? ports.currentProfile() : QJsonObject();
}

void ProvisioningSection::triggerProtocolInstall(const QString& id)
{
    const bool connected = context.state->tunnelConnected();
    if (connected || !isCatalogueId(id)) {
        pending.clear();
        showToast(connected ? t("Cannot change the protocol while a tunnel is connected.",
                                "Невозможно изменить протокол во время активного соединения")
                            : t("This protocol is not installed on the server.",
                                "Протокол не установлен на этом сервере."),
                  4500, true);
        return;
    }
    if (context.sheets->protoOverlay) context.sheets->closeProtoSheet();
    const bool removal = pending.role == QLatin1String("remove") && pending.removalTarget == id;
    if (id == QLatin1String("openvpn") && !removal) {
        openOvpnInstallPage();
        return;
    }
    PendingSetup next = pending;
    if (!removal) {
        next.clear();
        next.role = id;
    }
    prefillSetupPage(next, currentServerProfile());
}

void ProvisioningSection::requestProtocolRemoval(const QString& id)
{
    pending.requestRemoval(id);
}

void ProvisioningSection::prefillSetupPage(const PendingSetup& next, const QJsonObject& profile)
{
    const ManagementCredentials creds = managementCredentials(profile);
    const QString user = profile.value(QLatin1String("sshUser")).toString();
    const bool complete = canStartUnattended(profile);
    if (context.ensurePage) context.ensurePage(P::ServerSetup); // its fields are filled before it shows
    if (setupAddressEdit)
        setupAddressEdit->setText(creds.host.isEmpty() ? QString() : sshAddressText(creds.host, creds.port));
    if (setupUserEdit && (complete || !user.isEmpty())) setupUserEdit->setText(user);
    if (setupSecretEdit && complete) setupSecretEdit->setText(creds.password);
    // Leaving page 15 or 18 drops the old request; the new one comes after.
    context.showPage(P::ServerSetup, true);
    pending = next;
    showServerSetupHint();
    if (complete) clickSetupContinue();
}

void ProvisioningSection::openOvpnInstallPage()
{
    const QJsonObject profile = currentServerProfile();
    context.showPage(P::OvpnInstall, true);
    pending.clear();
    pending.role = QStringLiteral("openvpn");
    if (ovpnInstallPage) ovpnInstallPage->setPort(defaultOvpnPort(profile));
    selectOvpnTransport(defaultOvpnTransport(profile));
}

void ProvisioningSection::selectOvpnTransport(const QString& transport)
{
    ovpnInstallTransport = transport;
    if (ovpnUdpCell) ::styleSegment(ovpnUdpCell, transport == QLatin1String("udp"));
    if (ovpnTcpCell) ::styleSegment(ovpnTcpCell, transport == QLatin1String("tcp"));
}

void ProvisioningSection::startOvpnInstall()
{
    const int port = ovpnInstallPage ? ovpnInstallPage->portValue() : 0;
    if (port == 0) return;
    PendingSetup next;
    next.requestOpenVpn(ovpnInstallTransport, port);
    prefillSetupPage(next, currentServerProfile());
}

void ProvisioningSection::showOvpnInstallSheet()
{
    ::showOvpnInstallSheet(*context.sheets);
}

// ---- management and maintenance --------------------------------------------------

ManagementSsh* ProvisioningSection::managementClient()
{
    if (!management) {
        management = new ManagementSsh(ports.servers, this);
        management->hostKeyPrompt = [this](const HostKeyQuestion& question,
                                           std::function<void(bool)> answer) {
            showHostKeyQuestion(question, std::move(answer));
        };
    }
    return management;
}

void ProvisioningSection::sshExec(const QString& command, std::function<void(const QString&, bool)> done)
{
    ManagementSsh* ssh = managementClient();
    ssh->sshExec(command, std::move(done));
}

ServerMaintenance* ProvisioningSection::serverMaintenance()
{
    if (!maintenance) {
        maintenance = new ServerMaintenance(
            [this](const QString& command, std::function<void(const QString&, bool)> done) {
                sshExec(command, std::move(done));
            },
            [this] { return context.state->tunnelConnected(); }, this);
        connect(maintenance, &ServerMaintenance::toast, this,
                [this](const QString& text, int ms, bool error, bool accent) {
                    showToast(text, ms, error, accent);
                });
        connect(maintenance, &ServerMaintenance::rebootQuestion, this, [this] {
            const auto q = ServerMaintenance::question(ServerMaintenance::Ask::RebootAfterUpgrade);
            askQuestion(q.title, q.text, q.confirm, q.cancel, [this] { doReboot(); });
        });
    }
    return maintenance;
}

void ProvisioningSection::onScanServerClicked()
{
    serverMaintenance()->scanServer();
}

void ProvisioningSection::onUpdatePackagesClicked()
{
    const auto q = ServerMaintenance::question(ServerMaintenance::Ask::Update);
    askQuestion(q.title, q.text, q.confirm, q.cancel, [this] { serverMaintenance()->updatePackages(); });
}

void ProvisioningSection::onRebootServerClicked()
{
    const auto q = ServerMaintenance::question(ServerMaintenance::Ask::Reboot);
    askQuestion(q.title, q.text, q.confirm, q.cancel, [this] { doReboot(); });
}

void ProvisioningSection::onClearServerClicked()
{
    const auto q = ServerMaintenance::question(ServerMaintenance::Ask::Clear);
    askQuestion(q.title, q.text, q.confirm, q.cancel, [this] { serverMaintenance()->clearServer(); });
}

void ProvisioningSection::doReboot()
{
    serverMaintenance()->doReboot();
}

void ProvisioningSection::pollUpgradeOnce()
{
    serverMaintenance()->pollUpgradeOnce();
}

void ProvisioningSection::disconnectForServerChange()
{
    bootLog(QStringLiteral("setup: the result is for another server, the tunnel goes down"));
    if (ports.requestDeactivate) ports.requestDeactivate();
}
