/*
 * Shows and edits split tunnelling by site as SiteSplitStore holds it. The page keeps no list of
 * its own: an edit goes to the store first, then refresh redraws the switch, segments, description
 * and rows from the store's view. Adding a site, a confirmed removal or clearing and a stored
 * import end in changed(), which redraws and then emits splitStateChanged. Removing and clearing
 * ask in a sheet first, and import and export get their path from the file dialog ports.
 */
#include "gui/settings/pages/site-split-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/settings/site-split-store.h"
#include "gui/widgets/lux-bg.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/ready-sheets.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/seg-cell.h"
#include "gui/widgets/segmented-control.h"
#include "gui/widgets/toggle.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

using namespace PageParts;

SiteSplitPage::SiteSplitPage(const PreferencePorts& ports, QWidget* parent) : QWidget(parent), ports(ports)
{
    auto* background = new LuxBg;
    background->panelTop = 6;
    auto* card = new LuxSheet;
    vbox(background, 10, 10, 10, 10)->addWidget(card);
    QVBoxLayout* cardBox = vbox(card, 0, 6, 0, 6);
    // Must come before the lock list is extended below: buildBody creates sitesListArea, which is
    // null until then, and puts the first four entries into that list.
    cardBox->addWidget(buildBody(), 1);
    const AddPanel panel = makeAddPanel(SiteSplitStore::placeholder(), 130, 114, true);
    siteField = panel.field;
    siteAddButton = panel.add;
    sitesMoreButton = panel.more;
    sitesAddPanel = panel.panel;
    // The window sees the field's events before the field does. A test without a window leaves the
    // field unfiltered.
    if (ports.host.window) siteField->installEventFilter(ports.host.window);
    cardBox->addWidget(panel.panel);
    sitesLockList << siteField << sitesAddPanel << sitesListArea;
    fill(this, headedPage(ports.host, SiteSplitStore::title(), background));
    connect(siteAddButton, &QToolButton::clicked, this, &SiteSplitPage::onAddSiteClicked);
    connect(sitesMoreButton, &QToolButton::clicked, this, &SiteSplitPage::openSitesMenu);
    refresh();
}

QWidget* SiteSplitPage::buildBody()
{
    auto* body = new QWidget;
    QVBoxLayout* box = vbox(body, 16, 6, 16, 6);
    sitesToggle = new Toggle;
    // No refresh here: the toggle already shows its new state, and the store is written before the
    // signal so that a listener reading it finds the new value.
    sitesToggle->onToggled = [this](bool on) {
        SiteSplitStore::setEnabled(on);
        emit splitStateChanged();
    };
    QFrame* enableRow = makeRow(ports.host, QPixmap(), SiteSplitStore::title(), QString(), sitesToggle,
                                nullptr, tc(QColor(250, 250, 250)));
    fitRowIntoPadding(enableRow, 16);
    box->addWidget(enableRow);
    box->addSpacing(24);
    // Each mode has its own list and description, so a click on a segment stores the mode and then
    // redraws the whole page, not just the two cells.
    QFrame* segments = makeSegmented({SiteSplitStore::viaVpnText(), SiteSplitStore::directText()},
                                     &sitesSegVpn, &sitesSegDirect, [this](int index) {
                                         SiteSplitStore::setModeFromSegment(index);
                                         refresh();
                                     });
    box->addWidget(segments);
    box->addSpacing(8);
    sitesDescription = wrappedLabel(QString(), 16, 400, "#E4E4E7");
    box->addWidget(sitesDescription);
    box->addSpacing(24);
    sitesListArea = transparentArea("orvoSplitListScroll", "orvoSplitListVp");
    if (ports.host.enableSmoothScroll) ports.host.enableSmoothScroll(sitesListArea);
    auto* list = new QWidget;
    sitesListLayout = vbox(list, 0, 0, 0, 0);
    // The list gets its layout before it is handed over, because a QScrollArea does not show a
    // widget whose layout is added afterwards.
    sitesListArea->setWidget(list);
    box->addWidget(sitesListArea, 1);
    // The container is listed and not its rows, since refresh replaces the rows while the
    // container lives as long as the page. A disabled parent disables its children in Qt.
    sitesLockList << enableRow << segments << sitesDescription << list;
    return body;
}

// Rebuilds the rows from scratch instead of patching them, so it can be called at any time and as
// often as needed. Parts that do not exist yet are skipped.
void SiteSplitPage::refresh()
{
    const SiteSplitStore::View view = SiteSplitStore::view();
    // Set without running onToggled, which would write the value just read back to the store and
    // emit splitStateChanged on every redraw.
    if (sitesToggle) sitesToggle->setCheckedSilently(view.enabled);
    if (sitesSegVpn && sitesSegDirect) {
        styleSegment(sitesSegVpn, view.viaVpnSelected);
        styleSegment(sitesSegDirect, view.directSelected);
    }
    if (sitesDescription) sitesDescription->setText(view.description);
    if (!sitesListLayout) return;
    clearRows(ports.host, sitesListLayout);
    for (const QString& site : view.sites) {
        // The handler holds its own copy of the site, as the view it came from ends with this call
        // and the click comes later.
        QFrame* row = makeRow(
            ports.host, QPixmap(), site, QString(), trashMark(24), [this, site] { confirmRemoveSite(site); },
            tc(QColor(228, 228, 231)));
        fitRowIntoPadding(row, 16);
        sitesListLayout->addWidget(row);
    }
    sitesListLayout->addStretch(1);
    // Runs on every refresh because the rows are new widgets each time, and a filter put on the
    // old ones went with them.
    installRowFilter(ports.host.window, sitesListLayout);
}

// The redraw comes first, so the page already matches the store when listeners of
// splitStateChanged run.
void SiteSplitPage::changed()
{
    refresh();
    emit splitStateChanged();
}

// Blank input is ignored without a word. A refused entry or a full list shows a toast and leaves
// the text in the field, so the user can correct it. A site already listed is treated like one
// just added: the field empties and the page redraws.
void SiteSplitPage::onAddSiteClicked()
{
    switch (SiteSplitStore::addSite(siteField ? siteField->text() : QString())) {
    case SiteListRules::Added::Blank:
        return;
    case SiteListRules::Added::Refused:
        ports.showToast(SiteListRules::refusedText(), SiteListRules::kToastMs);
        return;
    case SiteListRules::Added::Full:
        ports.showToast(SiteListRules::fullText(), SiteListRules::kToastMs);
        return;
    case SiteListRules::Added::Appended:
    case SiteListRules::Added::AlreadyListed:
        break;
    }
    siteField->clear();
    changed();
}

// Without sheets there is no way to ask, so nothing is removed. The site is copied into the
// callback because the user answers after this call has returned, when the caller's reference may
// be gone.
void SiteSplitPage::confirmRemoveSite(const QString& site)
{
    if (!ports.sheets) return;
    openQuestionSheet(
        *ports.sheets, SiteListRules::removeTitle(site), SiteListRules::removeText(), continueText(),
        cancelText(),
        [this, site] {
            SiteSplitStore::removeSite(site);
            changed();
        },
        false, false);
}

// The two import entries share one method and differ in the flag alone: false adds the file's
// sites to the list, true puts them in its place.
void SiteSplitPage::openSitesMenu()
{
    openListMenu(ports, sitesMoreButton, ListMenu::sites(), [this](ListMenuItem::Action action) {
        switch (action) {
        case ListMenuItem::Action::ImportAdd:
            return importSites(false);
        case ListMenuItem::Action::ImportReplace:
            return importSites(true);
        case ListMenuItem::Action::Export:
            return exportSites();
        case ListMenuItem::Action::Clear:
            return confirmClearSites();
        }
    });
}

void SiteSplitPage::importSites(bool replace)
{
    const QString path = ports.openFile ? ports.openFile(SiteSplitStore::openDialog()) : QString();
    // A cancelled dialog and an empty openFile port both give an empty path, and both leave the
    // list as it was.
    if (path.isEmpty()) return;
    const SiteListRules::Import result = SiteSplitStore::importFile(path, replace);
    const bool error = result.toastIsError();
    ports.showToast(result.toast(), error ? SiteListRules::kErrorToastMs : SiteListRules::kToastMs, error);
    // The toast reports every outcome, but the redraw and the signal follow just when the import
    // was stored; otherwise the list has not changed.
    if (result.outcome == SiteListRules::Import::Outcome::Stored) changed();
}

// Leaves the store alone, so it neither redraws nor signals. Success is silent and a failed write
// shows an error toast. Without a documents port, the dialog is proposed with an empty folder.
void SiteSplitPage::exportSites()
{
    const QString path =
        ports.saveFile ? ports.saveFile(SiteSplitStore::saveDialog(ports.documents())) : QString();
    if (path.isEmpty()) return;
    QString error;
    if (!SiteSplitStore::exportFile(path, &error))
        ports.showToast(saveFailedText(), SiteListRules::kErrorToastMs, true);
}

// Works like confirmRemoveSite: no sheets, no clearing, and the store is touched once the user has
// agreed.
void SiteSplitPage::confirmClearSites()
{
    if (!ports.sheets) return;
    openQuestionSheet(
        *ports.sheets, SiteListRules::clearTitle(), SiteListRules::clearText(), continueText(), cancelText(),
        [this] {
            SiteSplitStore::clearSites();
            changed();
        },
        false, false);
}
