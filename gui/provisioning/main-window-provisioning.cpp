// Server provisioning's part of the main window: the page table, pages 13 and
// 18, the set-up run from Continue to the merged server file, the protocol
// install request, management commands and the maintenance actions of the
// server card (the card and the share pages: main-window-sharing.cpp). Thin
// glue: the pages are gui/provisioning/pages, the logic gui/provisioning.
#include "gui/app/mainwindow.h"

#include "gui/base/text-translation.h"
#include "gui/profiles/protocol-catalogue.h"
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
#include "gui/shell/interface-logs.h"
#include "gui/shell/page-navigation.h"
#include "gui/widgets/seg-cell.h"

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

QList<PageEntry> MainWindow::provisioningPages()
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

// ---- page 13: server set-up ------------------------------------------------------

QWidget* MainWindow::buildServerSetupPage()
{
    auto* page = new ServerSetupPage(toolkit);
    setupPage = page;
    setupAddressEdit = page->addressEdit();
    setupUserEdit = page->userEdit();
    setupSecretEdit = page->secretEdit();
    secretEyeButton = page->eyeButton();
    setupContinueButton = page->continueButton();
    setupIntroLabel = page->introLabel();
    setupActionLabel = page->progressPanel()->actionLabel();
    setupProtocolLabel = page->progressPanel()->protocolLabel();
    connect(page, &ServerSetupPage::continueClicked, this, &MainWindow::onSetupContinue);
    return page;
}

void MainWindow::showServerSetupHint()
{
    if (setupIntroLabel) setupIntroLabel->setText(sshHintText(pending.role));
}

void MainWindow::leaveServerSetupPage()
{
    pending.clear();
}

QStringList MainWindow::installSteps(bool removal)
{
    return SetupProgress::installSteps(removal);
}

void MainWindow::onSetupContinue()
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
    connect(runner, &SshRunner::failed, this, &MainWindow::onSetupFailed);
    connect(runner, &SshRunner::hostKeyQuestion, this, [this, guard](const HostKeyQuestion& question) {
        setupKeySheet = showHostKeyQuestion(question, [guard](bool trust) {
            if (guard) guard->answerHostKey(trust);
        });
    });
    setupRunner = runner;
    runner->start(run.host, run.port, run.user, run.secret, run.serverRole());
}

void MainWindow::onSetupLogLine(const QString& line, bool removal)
{
    if (setupPage) setupPage->takeRunLine(line, removal);
}

void MainWindow::onSetupFailed(const QString& reason, int code)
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

void MainWindow::resetSetupContinue()
{
    // A key question still open belongs to the run that ended.
    if (setupKeySheet && sheets->sheetOverlay == setupKeySheet) closeSheet();
    if (setupPage) setupPage->resetForm();
}

void MainWindow::tickSetupProgress()
{
    if (setupPage) setupPage->progressPanel()->tick();
}

void MainWindow::clickSetupContinue()
{
    // Pressed for the user: a run in progress is never cancelled by it.
    QTimer::singleShot(0, this, [this] {
        if (setupContinueButton && !(setupPage && setupPage->isInstalling())) setupContinueButton->click();
    });
}

QFrame* MainWindow::showHostKeyQuestion(const HostKeyQuestion& question, std::function<void(bool)> answer)
{
    return openHostKeySheet(*sheets, question, std::move(answer));
}

// ---- the result of a run ---------------------------------------------------------

void MainWindow::onSetupSucceeded(const SetupRun& run, const QString& configJson)
{
    resetSetupContinue();
    if (setupRunner) setupRunner->deleteLater();
    InstallOutcome outcome;
    {
        // The lists redraw once, after the old server's tunnel went down.
        ServerCatalog::Batch batch(catalog);
        outcome = InstallMerge::apply(servers, run, configJson, state->tunnelConnected());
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
        showPage(P::Home, true);
        return;
    }
    refreshServerCardPage();
    showPage(P::ServerCard, true);
    showToast(outcome.toast, run.isRemoval() ? 4500 : 6000);
}

// ---- page 18 and the protocol install request ------------------------------------

QWidget* MainWindow::buildOvpnInstallPage()
{
    auto* page = new OvpnInstallPage(toolkit);
    ovpnInstallPage = page;
    ovpnPortEdit = page->portEdit();
    ovpnPortField = page->portField();
    ovpnUdpCell = page->udpCell();
    ovpnTcpCell = page->tcpCell();
    connect(page, &OvpnInstallPage::transportChosen, this, &MainWindow::selectOvpnTransport);
    connect(page, &OvpnInstallPage::installClicked, this, &MainWindow::startOvpnInstall);
    connect(page, &OvpnInstallPage::moreDetailedClicked, this, &MainWindow::showOvpnInstallSheet);
    selectOvpnTransport(ovpnInstallTransport); // the segment's look before the first opening
    return page;
}

void MainWindow::leaveOvpnInstallPage()
{
    pending.clear();
}

QJsonObject MainWindow::currentServerProfile()
{
    return configFromFile(serverConfigPath());
}

void MainWindow::triggerProtocolInstall(const QString& id)
{
    if (state->tunnelConnected() || !isCatalogueId(id)) {
        pending.clear();
        showToast(state->tunnelConnected() ? t("Cannot change the protocol while a tunnel is connected.",
                                               "Невозможно изменить протокол во время активного соединения")
                                           : t("This protocol is not installed on the server.",
                                               "Протокол не установлен на этом сервере."),
                  4500, true);
        return;
    }
    if (sheets->protoOverlay) closeProtoSheet();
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

void MainWindow::prefillSetupPage(const PendingSetup& next, const QJsonObject& profile)
{
    const ManagementCredentials creds = managementCredentials(profile);
    const QString user = profile.value(QLatin1String("sshUser")).toString();
    const bool complete = canStartUnattended(profile);
    if (setupAddressEdit)
        setupAddressEdit->setText(creds.host.isEmpty() ? QString() : sshAddressText(creds.host, creds.port));
    if (setupUserEdit && (complete || !user.isEmpty())) setupUserEdit->setText(user);
    if (setupSecretEdit && complete) setupSecretEdit->setText(creds.password);
    // Leaving page 15 or 18 drops the old request; the new one comes after.
    showPage(P::ServerSetup, true);
    pending = next;
    showServerSetupHint();
    if (complete) clickSetupContinue();
}

void MainWindow::openOvpnInstallPage()
{
    const QJsonObject profile = currentServerProfile();
    showPage(P::OvpnInstall, true);
    pending.clear();
    pending.role = QStringLiteral("openvpn");
    if (ovpnInstallPage) ovpnInstallPage->setPort(defaultOvpnPort(profile));
    selectOvpnTransport(defaultOvpnTransport(profile));
}

void MainWindow::selectOvpnTransport(const QString& transport)
{
    ovpnInstallTransport = transport;
    if (ovpnUdpCell) styleSegment(ovpnUdpCell, transport == QLatin1String("udp"));
    if (ovpnTcpCell) styleSegment(ovpnTcpCell, transport == QLatin1String("tcp"));
}

void MainWindow::startOvpnInstall()
{
    const int port = ovpnInstallPage ? ovpnInstallPage->portValue() : 0;
    if (port == 0) return;
    PendingSetup next;
    next.requestOpenVpn(ovpnInstallTransport, port);
    prefillSetupPage(next, currentServerProfile());
}

void MainWindow::showOvpnInstallSheet()
{
    ::showOvpnInstallSheet(*sheets);
}

// ---- management and maintenance --------------------------------------------------

ManagementSsh* MainWindow::managementClient()
{
    if (!management) {
        management = new ManagementSsh(&servers, this);
        management->hostKeyPrompt = [this](const HostKeyQuestion& question,
                                           std::function<void(bool)> answer) {
            showHostKeyQuestion(question, std::move(answer));
        };
    }
    return management;
}

void MainWindow::sshExec(const QString& command, std::function<void(const QString&, bool)> done)
{
    ManagementSsh* ssh = managementClient();
    ssh->sshExec(command, std::move(done));
}

ServerMaintenance* MainWindow::serverMaintenance()
{
    if (!maintenance) {
        maintenance = new ServerMaintenance(
            [this](const QString& command, std::function<void(const QString&, bool)> done) {
                sshExec(command, std::move(done));
            },
            [this] { return state->tunnelConnected(); }, this);
        connect(maintenance, &ServerMaintenance::toast, this,
                [this](const QString& text, int ms, bool error, bool accent) {
                    showToast(text, ms, error, accent);
                });
        connect(maintenance, &ServerMaintenance::rebootQuestion, this, [this] {
            const auto q = ServerMaintenance::question(ServerMaintenance::Ask::RebootAfterUpgrade);
            openQuestionSheet(q.title, q.text, q.confirm, q.cancel, [this] { doReboot(); });
        });
    }
    return maintenance;
}

void MainWindow::onScanServerClicked()
{
    serverMaintenance()->scanServer();
}

void MainWindow::onUpdatePackagesClicked()
{
    const auto q = ServerMaintenance::question(ServerMaintenance::Ask::Update);
    openQuestionSheet(q.title, q.text, q.confirm, q.cancel,
                      [this] { serverMaintenance()->updatePackages(); });
}

void MainWindow::onRebootServerClicked()
{
    const auto q = ServerMaintenance::question(ServerMaintenance::Ask::Reboot);
    openQuestionSheet(q.title, q.text, q.confirm, q.cancel, [this] { doReboot(); });
}

void MainWindow::onClearServerClicked()
{
    const auto q = ServerMaintenance::question(ServerMaintenance::Ask::Clear);
    openQuestionSheet(q.title, q.text, q.confirm, q.cancel, [this] { serverMaintenance()->clearServer(); });
}

void MainWindow::doReboot()
{
    serverMaintenance()->doReboot();
}

void MainWindow::pollUpgradeOnce()
{
    serverMaintenance()->pollUpgradeOnce();
}

void MainWindow::disconnectForServerChange()
{
    bootLog(QStringLiteral("setup: the result is for another server, the tunnel goes down"));
    requestDeactivate();
}
