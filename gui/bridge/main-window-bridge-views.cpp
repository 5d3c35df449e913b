// The bridge's share commands and its health, history, network, quality, log
// and news views. Each body is one forward to the class in gui/bridge that
// computes it over the window's share session, health monitor, news feed and
// log files, so the pages and the bridge read one set of figures. Built into
// orvo-gui (gui/app).
#include "gui/app/mainwindow.h"
#include "gui/bridge/health-views.h"
#include "gui/bridge/log-views.h"
#include "gui/bridge/mobile-bridge.h"
#include "gui/bridge/network-views.h"
#include "gui/bridge/news-view.h"
#include "gui/bridge/share-commands.h"
#include "gui/monitoring/health-monitor.h"
#include "gui/monitoring/monitoring-section.h"
#include "gui/provisioning/provisioning-section.h"
#include "gui/settings/settings-section.h"
#include "gui/shell/interface-logs.h"
#include "gui/widgets/toasts.h"

#include <QFileDialog>

namespace {

// Built anew for each bridge call, so no member of the object carries over from mobileSharePrepare
// to a later mobileShareConfigText. What has to last between the two is reached through the ports,
// which look into the provisioning section.
ShareCommands shareCommands(MainWindow* w)
{
    ShareCommands::Ports ports;
    // The ports ask the section when they are called, not when they are built, so a session or
    // profile that changes during a command is seen as it then stands. They capture the bare
    // window pointer and must not outlive the window.
    ports.session = [w] { return w->provisioningSection->shareSession(); };
    // The selection is the Share page's own: its rows follow.
    ports.select = [w](const QString& protocol, int format) {
        w->provisioningSection->selectShare(protocol, format);
    };
    ports.currentProfile = [w] { return w->provisioningSection->currentServerProfile(); };
    ports.typedName = [w] { return w->provisioningSection->shareTypedName(); };
    ports.setTypedName = [w](const QString& text) { w->provisioningSection->setShareTypedName(text); };
    ports.statusText = [w] { return w->provisioningSection->shareStatusText(); };
    ports.resultNote = [w] { return w->provisioningSection->shareResultNote(); };
    ports.toast = [w](const QString& text, int ms, bool error, bool accent) {
        ::showToast(w->toolkit, text, ms, error, accent);
    };
    // A picker set on the section wins. This is a copy, so the fallback below fills the local port
    // and leaves the section's own member empty.
    ports.pickSaveFile = w->provisioningSection->pickSaveFile;
    if (!ports.pickSaveFile) // the platform's dialog, without a parent
        ports.pickSaveFile = [](const QString& title, const QString& proposed, const QString& filter) {
            // Returns an empty string when the user cancels the dialog.
            return QFileDialog::getSaveFileName(nullptr, title, proposed, filter);
        };
    return ShareCommands(std::move(ports));
}

// Asks for both paths on every call. The toast closure keeps the window pointer, which holds
// because the object is used and dropped within one bridge call.
LogViews logViews(MainWindow* w)
{
    return LogViews(appLogPath(), tunnelLogPath(), [w](const QString& text, int ms, bool error, bool accent) {
        ::showToast(w->toolkit, text, ms, error, accent);
    });
}

// Lends the monitor's model by address, without a copy, and passes the quality inputs as a
// function, so they are gathered when the views ask for them and not for a plain networksJson
// call's construction.
NetworkViews networkViews(MainWindow* w)
{
    return NetworkViews(&w->monitoringSection->monitor->model(),
                        [w] { return w->monitoringSection->monitor->qualityInputs(); });
}

} // namespace

// ---- share commands ----------------------------------------------------------------

QVariantList MobileBridge::mobileShareProtos() const
{
    return shareCommands(window).shareProtos();
}

QStringList MobileBridge::mobileShareFormats(const QString& proto) const
{
    // Goes straight to the section, past ShareCommands: the list of formats needs none of the
    // ports.
    return window->provisioningSection->shareableFormats(proto);
}

void MobileBridge::mobileShareSetName(const QString& n)
{
    shareCommands(window).setName(n);
}

void MobileBridge::mobileShareRun(const QString& proto, int formatIdx, bool fullAccess)
{
    shareCommands(window).run(proto, formatIdx, fullAccess);
}

void MobileBridge::mobileShareCopyRun(const QString& proto, int formatIdx)
{
    shareCommands(window).copyRun(proto, formatIdx);
}

void MobileBridge::mobileSharePrepare(const QString& proto, int formatIdx)
{
    shareCommands(window).prepare(proto, formatIdx);
}

QString MobileBridge::mobileShareConfigText() const
{
    return shareCommands(window).configText();
}

QString MobileBridge::mobileShareNativeString() const
{
    return shareCommands(window).nativeString();
}

QString MobileBridge::mobileShareNote() const
{
    return shareCommands(window).note();
}

QString MobileBridge::mobileShareHeader() const
{
    return shareCommands(window).header();
}

int MobileBridge::mobileShareQrCount() const
{
    return shareCommands(window).qrCount();
}

QString MobileBridge::mobileShareQrPath(int i)
{
    return shareCommands(window).qrPath(i);
}

void MobileBridge::mobileShareCopy(bool native)
{
    shareCommands(window).copy(native);
}

void MobileBridge::mobileShareSaveFile()
{
    shareCommands(window).saveFile();
}

QString MobileBridge::mobileShareStatus() const
{
    return shareCommands(window).status();
}

QString MobileBridge::mobileShareContentHeader() const
{
    return shareCommands(window).contentHeader();
}

void MobileBridge::mobileShareSend()
{
    // The same call as mobileShareCopy(false): sending puts the non-native form through the copy
    // command.
    shareCommands(window).copy(false);
}

// ---- health and history ------------------------------------------------------------

QString MobileBridge::mobileHealthJson()
{
    // The temporary view ends with this statement, but the text is returned by value and owes
    // nothing to it or to the model.
    return HealthViews(&window->monitoringSection->monitor->model()).healthJson();
}

QString MobileBridge::mobileHistoryJson()
{
    return HealthViews(&window->monitoringSection->monitor->model()).historyJson();
}

// ---- network and quality -----------------------------------------------------------

QString MobileBridge::mobileNetworksJson()
{
    return networkViews(window).networksJson();
}

QString MobileBridge::mobileQualityJson()
{
    return networkViews(window).qualityJson();
}

// ---- logs and news -----------------------------------------------------------------

QString MobileBridge::mobileNewsJson()
{
    // The section keeps ownership of the feed; the view borrows the raw pointer for this one call.
    return NewsView(window->settingsSection->newsFeed.get()).newsJson();
}

QString MobileBridge::mobileLogSizes()
{
    return logViews(window).logSizes();
}

QString MobileBridge::mobileLogText(const QString& stream)
{
    return logViews(window).logText(stream);
}

QString MobileBridge::mobileLogTail(const QString& stream, double pos)
{
    // A fresh LogViews cannot remember how far the last call read, so the front end has to hand in
    // the pos it got from the previous answer, or from mobileLogPos the first time.
    return logViews(window).logTail(stream, pos);
}

void MobileBridge::mobileLogCopy(const QString& stream)
{
    logViews(window).copy(stream);
}
