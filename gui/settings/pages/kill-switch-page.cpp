/*
 * Shows the stored kill switch state and passes changes to KillSwitchSetting. A click on the
 * switch row runs onRowClicked(), which flips the switch; that calls onKillSwitchToggled(), which
 * stores the change, reports it and ends in refresh(). refresh() sets both the value and what is
 * enabled, and the enabled state in turn decides whether the next row click may flip anything. Two
 * flags keep this circle from feeding itself: one mutes the handler while code moves the switch,
 * the other stops nested refreshes.
 */
#include "gui/settings/pages/kill-switch-page.h"

#include "gui/base/page-id.h"
#include "gui/base/theme-engine.h"
#include "gui/settings/kill-switch-setting.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/selection-glow.h"
#include "gui/widgets/toggle.h"
#include "gui/widgets/widget-theme.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

using namespace PageParts;

// Keeps a reference to ports, which must outlive the page. The rows are made before the closing
// refresh(), which needs them to apply the state.
KillSwitchPage::KillSwitchPage(const PreferencePorts& ports, QWidget* parent) : QWidget(parent), ports(ports)
{
    const ToolkitHost& host = ports.host;
    auto* body = new QWidget;
    // No padding on the right: the rows keep their own, so their controls end
    // on the axis of every page; the text keeps its side.
    QVBoxLayout* box = vbox(body, 16, 0, 0, 16);
    box->addWidget(buildSwitchRow());
    box->addSpacing(16);
    QLabel* text = wrappedLabel(KillSwitchSetting::explanation(), 16, 400, "#E4E4E7");
    text->setContentsMargins(16, 0, 32, 0);
    box->addWidget(text);
    box->addSpacing(24);
    ksSoftRow = makeRow(
        host, radioPixmap(true), KillSwitchSetting::softTitle(), KillSwitchSetting::softSubtitle(), nullptr,
        [] { KillSwitchSetting::chooseSoft(); }, tc(QColor(250, 250, 250)));
    // Relies on the radio mark being the first item of the row's layout; if makeRow() put
    // something else at index 0, that would get the glow instead.
    glowSelected(ksSoftRow->layout()->itemAt(0)->widget(), nullptr);
    box->addWidget(ksSoftRow);
    dnsRow = makeRow(
        host, QPixmap(), KillSwitchSetting::exceptionsTitle(), KillSwitchSetting::exceptionsSubtitle(),
        chevronSlot(),
        [this] { emit pageRequested(OrvoUi::pageIndex(OrvoUi::PageId::KillSwitchExceptions)); },
        tc(QColor(250, 250, 250)));
    box->addWidget(dnsRow);
    box->addStretch(1);
    // The word is the same in every language.
    fill(this, buildSubPage(host, QStringLiteral("KillSwitch"), body, nullptr, 10, 6, 4, nullptr, nullptr,
                            nullptr));
    // Set again after the body has gone through buildSubPage(), so these margins are the ones in
    // force whatever the scaffold applied to the body's layout.
    box->setContentsMargins(16, 0, 0, 16);
    refresh();
}

// One click anywhere on the row flips the switch once: the switch leaves its
// own clicks to the row.
QFrame* KillSwitchPage::buildSwitchRow()
{
    ksRow = new QFrame;
    ksRow->setStyleSheet(QStringLiteral("QFrame{background:transparent;border:none;}"));
    ksRow->setMinimumHeight(72);
    auto* box = new QHBoxLayout(ksRow);
    box->setContentsMargins(16, 8, 16, 8);
    box->setSpacing(8);
    auto* label = new QLabel(QStringLiteral("KillSwitch"));
    label->setFont(refFont(15, 600, 0));
    label->setStyleSheet(themed(QStringLiteral("background:transparent;border:none;color:#E4E4E7;")));
    box->addWidget(label, 1);
    ksToggle = new Toggle;
    ksToggle->interactive = false;
    ksToggle->setCursor(Qt::PointingHandCursor);
    ksToggle->onToggled = [this](bool on) { onKillSwitchToggled(on); };
    box->addWidget(ksToggle);
    ksRow->setCursor(Qt::PointingHandCursor);
    if (ports.host.window) ksRow->installEventFilter(ports.host.window);
    // The row's click action comes from the host alone: without addRowAction the row is drawn but
    // a click on it flips nothing, as the switch ignores its own clicks.
    if (ports.host.addRowAction) ports.host.addRowAction(ksRow, [this] { onRowClicked(); });
    return ksRow;
}

void KillSwitchPage::refresh()
{
    // A call that arrives while a refresh is running returns at once, so a side effect of the
    // setters below cannot recurse.
    if (ksRefreshing) return;
    ksRefreshing = true;
    const KillSwitchSetting::View view = KillSwitchSetting::view(ports.isTunnelUp());
    if (ksToggle) {
        ksToggleMuted = true;
        ksToggle->setCheckedSilently(view.on);
        ksToggleMuted = false;
        // This is also the gate that onRowClicked() reads, not just the look of the switch.
        ksToggle->setEnabled(view.switchEnabled);
        ksToggle->setCursor(view.switchEnabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    if (ksRow) setTreeEnabled(ksRow, view.switchEnabled);
    if (ksSoftRow) setTreeEnabled(ksSoftRow, view.softRowEnabled);
    ksRefreshing = false;
}

void KillSwitchPage::onKillSwitchToggled(bool on)
{
    // Muted means that code, not the user, moved the switch, so nothing may be stored or reported.
    if (ksToggleMuted) return;
    const KillSwitchSetting::Change change = KillSwitchSetting::toggle(on, ports.isTunnelUp());
    ports.log(change.bootLine);
    // On a revert the switch returns to where it was before the click: a refused change to true
    // shows false again. Muting keeps this correction from counting as a second toggle.
    if (change.revert && ksToggle) {
        ksToggleMuted = true;
        ksToggle->setCheckedSilently(!on);
        ksToggleMuted = false;
    }
    ports.showToast(change.toast, KillSwitchSetting::kToastMs);
    // Reads the setting again, so the page ends on the stored state even if it differs from the
    // click.
    refresh();
}

void KillSwitchPage::onRowClicked()
{
    const bool live = ksToggle && ksToggle->isEnabled();
    // Logged before the check, so a click that reaches a locked row still leaves a line although
    // it flips nothing.
    ports.log(KillSwitchSetting::rowClickLine(live));
    if (live) ksToggle->setChecked(!ksToggle->isChecked());
}
