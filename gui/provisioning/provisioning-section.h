// Server provisioning and sharing in the window: pages 13 (server set-up) and
// 18 (OpenVPN install options), the set-up runs and their host-key question,
// protocol installs and removals, management commands and maintenance, the
// server card (15) and the share pages (17, 21, 22) with the share session and
// its client records. It owns those pages, their state and the runs; the
// servers are the catalogue's, the rest of the window comes through Ports.
#pragma once

#include "gui/profiles/server-catalog.h"
#include "gui/provisioning/pending-setup.h"
#include "gui/provisioning/ssh-runner.h"
#include "gui/widgets/page-entry.h"
#include "gui/widgets/section-context.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class ManagementSsh;
class OvpnInstallPage;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class SegCell;
class ServerCardPage;
class ServerMaintenance;
class ServerSetupPage;
class ServerStore;
class ShareClientStore;
class ShareConnPage;
class ShareFullAccessPage;
class SharePage;
class ShareSession;
class QWidget;
struct HostKeyQuestion;

// What the provisioning section needs of the servers and of the other
// subsystems (a struct of its own, so the window can name it).
struct ProvisioningPorts
{
    // The one catalogue and the store over it (not owned).
    ServerCatalog* catalog = nullptr;
    ServerStore* servers = nullptr;
    // The current server file's profile (empty when there is none).
    std::function<QJsonObject()> currentProfile;
    std::function<QString()> serverDisplayName;
    // Refreshes the server card's subtitle (address, user, latency).
    std::function<void()> serverCardSubtitle;
    std::function<void()> openServerRenameSheet;
    // Page 19 for an installed protocol of the current server.
    std::function<void(const QString& id)> openProtocolSettings;
    // The card's Remove server row.
    std::function<void()> deleteServer;
    // Sends deactivate through the service link.
    std::function<void()> requestDeactivate;
};

class ProvisioningSection : public QObject
{
    Q_OBJECT
public:
    using Ports = ProvisioningPorts;

    ProvisioningSection(const SectionContext& context, Ports ports, QObject* parent);
    ~ProvisioningSection() override;

    QList<PageEntry> pages();

    // ---- pages 13 and 18, set-up runs ----
    QWidget* buildServerSetupPage();
    QWidget* buildOvpnInstallPage();
    // Page hooks: page 13's intro follows the pending request; leaving page 13
    // or 18 drops the request, so no later run takes a stale role.
    void showServerSetupHint();
    void leaveServerSetupPage();
    void leaveOvpnInstallPage();

    // A set-up run: Continue starts it (or cancels the running one); its
    // result is bound to the values it started with.
    void onSetupContinue();
    void onSetupLogLine(const QString& line, bool removal);
    void onSetupFailed(const QString& reason, int code);
    void onSetupSucceeded(const SetupRun& run, const QString& configJson);
    void resetSetupContinue();
    void tickSetupProgress();
    // Presses Continue from a 0 ms single shot (an install with stored credentials).
    void clickSetupContinue();
    static QStringList installSteps(bool removal);
    // A first or changed host key: the sheet with the fingerprints; `answer` runs once.
    // Returns the sheet's overlay.
    QFrame* showHostKeyQuestion(const HostKeyQuestion& question, std::function<void(bool)> answer);

    // Protocol installs and removals: the protocol sheet, the server card and
    // the mobile bridge call triggerProtocolInstall; page 19 calls openOvpnInstallPage.
    void triggerProtocolInstall(const QString& id);
    // Makes the next triggerProtocolInstall of `id` remove it from the server.
    void requestProtocolRemoval(const QString& id);
    void openOvpnInstallPage();
    void selectOvpnTransport(const QString& transport);
    void startOvpnInstall();
    void showOvpnInstallSheet();
    // Fills page 13 from the server file, shows it and makes `next` the
    // pending request; presses Continue when the credentials are complete.
    void prefillSetupPage(const PendingSetup& next, const QJsonObject& profile);
    // A set-up result for another server file while a tunnel is up: the tunnel goes down first.
    void disconnectForServerChange();
    // The current server file's profile (empty when there is none).
    QJsonObject currentServerProfile();

    // ---- management commands on the current server, the server card's rows ----
    void sshExec(const QString& command, std::function<void(const QString&, bool)> done);
    ManagementSsh* managementClient();
    ServerMaintenance* serverMaintenance();
    void onScanServerClicked();
    void onUpdatePackagesClicked();
    void onRebootServerClicked();
    void onClearServerClicked();
    void doReboot();
    void pollUpgradeOnce();

    // ---- page 15, the server card: refreshed when shown and whenever the
    // current server or its protocols change ----
    QWidget* buildServerCardPage();
    void refreshServerCardPage();
    void setUnderlineTab(int index);
    void onServerCardManagement(int action);
    void showServicesUnavailable();

    // ---- page 17, share: the source (server, protocols, format) refreshed
    // when 17 or 22 is shown; the users view lists the stored share clients ----
    QWidget* buildSharePage();
    void refreshShareSource();
    void refreshShareRows();
    void setUsersView(int view);
    void rebuildUsersList();
    QStringList shareableProtocols();                   // catalogue titles
    QStringList shareableFormats(const QString& proto); // format names
    // The server card's subtitle line; nothing while the card is not built.
    void showCardSubtitle(const QString& text);
    void openShareServerPicker();
    void openShareProtocolPicker();
    void openShareFormatPicker();
    // The share's protocol and format as the pickers leave them; the rows follow.
    void selectShare(const QString& protocol, int format);
    // The page's user name and status line; empty while the page is not built.
    QString shareTypedName() const;
    void setShareTypedName(const QString& text);
    QString shareStatusText() const;
    void runShare(int format, bool fullAccess);
    void showShareStatus(const QString& text, bool error);
    void revokeShareUser(const QString& name);
    // The client sheets of the users list.
    void openClientInfoSheet(const QString& name);
    void openClientRenameSheet(const QString& name);
    void askRevokeShareClient(const QString& name, bool separateUser);
    // Page 22, full access, and the share page's drawer that leads to it.
    QWidget* buildShareFullAccessPage();
    void openShareFullAccessDrawer();
    // Page 21, the share result: the content prepared last, its QR code fitted
    // to the viewport (the page fits it on every resize).
    QWidget* buildShareConnPage();
    void refreshShareConnPage();
    // The note above the result page's buttons (the mobile bridge reads it too).
    QString shareResultNote();
    void fitShareQr();
    void updateShareQr();
    void copyShareText(const QString& text);
    void openConfigTextSheet(const QString& title, const QString& text);
    void saveShareFile();
    // The shares (separate users, copies, full access) and their records.
    ShareSession* shareSession();
    ShareClientStore* shareClientStore();

    // The save dialog (caption, proposed path, filter) -> path; tests put their own in.
    std::function<QString(const QString&, const QString&, const QString&)> pickSaveFile;
    QString shareProto = QStringLiteral("awg");
    QStringList shareProtoTitles;
    int shareFormat = 0;
    QPointer<ServerCardPage> serverCardPage;
    QPointer<SharePage> sharePage;
    QPointer<ShareConnPage> shareConnPage;
    QPointer<ShareFullAccessPage> shareFullAccessPage;

    PendingSetup pending;
    QString ovpnInstallTransport = QStringLiteral("udp");
    // orvo-install.sh (beside the program when empty) and the SSH client of set-up runs.
    QString setupScriptPath;
    SshRunner::Client setupClient = SshRunner::Client::Auto;
    QPointer<ServerSetupPage> setupPage;
    QPointer<OvpnInstallPage> ovpnInstallPage;
    QPointer<SshRunner> setupRunner;
    QPointer<QLineEdit> setupAddressEdit;
    QPointer<QLineEdit> setupUserEdit;
    QPointer<QLineEdit> setupSecretEdit;
    QPointer<QPushButton> setupContinueButton;
    QPointer<QLabel> setupIntroLabel;
    QPointer<QLabel> setupActionLabel;
    QPointer<QLabel> setupProtocolLabel;
    QPointer<QWidget> secretEyeButton;
    QPointer<QLineEdit> ovpnPortEdit;
    QPointer<QFrame> ovpnPortField;
    QPointer<SegCell> ovpnUdpCell;
    QPointer<SegCell> ovpnTcpCell;
    // The server card's subtitle (filled through the serverCardSubtitle port).
    QPointer<QLabel> cardSubtitle;
    QPointer<QWidget> serverCardStack;
    QPointer<QWidget> serverCardFade;
    QPointer<QWidget> shareQrViewport;
    QPointer<QWidget> shareQrFrame;

private:
    void showToast(const QString& text, int durationMs, bool error = false, bool accent = false);
    void askQuestion(const QString& title, const QString& text, const QString& okLabel,
                     const QString& cancelLabel, std::function<void()> onOk);
    void onServersChanged();

    SectionContext context;
    Ports ports;
    ManagementSsh* management = nullptr;
    ServerMaintenance* maintenance = nullptr;
    QPointer<QFrame> setupKeySheet;
    ShareSession* sharing = nullptr;
    ShareClientStore* shareClientRecords = nullptr;
    bool serversRefreshing = false;
    bool serversPending = false;
};
