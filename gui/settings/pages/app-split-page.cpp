#include "gui/settings/pages/app-split-page.h"

#include "gui/base/theme-engine.h"
#include "gui/settings/app-split-rules.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/settings/site-list-rules.h"
#include "gui/settings/site-split-store.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/lux-bg.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/ready-sheets.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/scroll-areas.h"
#include "gui/widgets/seg-cell.h"
#include "gui/widgets/segmented-control.h"
#include "gui/widgets/toggle.h"
#include "platform/split-tunnel-component.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

using namespace PageParts;

AppSplitPage::AppSplitPage(const PreferencePorts& ports, OrvoSettings::AppSplitSettings* split,
                           QWidget* parent)
    : QWidget(parent), ports(ports), split(split)
{
    QScrollArea* area = transparentArea("orvoAppScroll", "orvoAppVp");
    area->setWidget(buildBody());
    polishScrollArea(area);
    auto* background = new LuxBg;
    background->panelTop = 6;
    auto* card = new LuxSheet;
    vbox(background, 10, 10, 10, 10)->addWidget(card);
    QVBoxLayout* cardBox = vbox(card, 0, 6, 0, 6);
    cardBox->addWidget(area, 1);
    const AddPanel panel = makeAddPanel(AppSplitRules::placeholder(), 150, 139, false);
    appSearchField = panel.field;
    appAddButton = panel.add;
    appsAddPanel = panel.panel;
    if (ports.host.window) appSearchField->installEventFilter(ports.host.window);
    cardBox->addWidget(panel.panel);
    appsLockList << appSearchField << appsAddPanel;
    fill(this, headedPage(ports.host, AppSplitRules::title(), background));
    connect(appAddButton, &QToolButton::clicked, this, &AppSplitPage::onAddAppClicked);
    connect(appSearchField, &QLineEdit::textChanged, this, &AppSplitPage::refresh);
    refresh();
}

QWidget* AppSplitPage::buildBody()
{
    auto* body = new QWidget;
    QVBoxLayout* box = vbox(body, 16, 6, 16, 6);
    appsToggle = new Toggle;
    appsToggle->onToggled = [this](bool on) {
        AppSplitRules::setEnabled(split, on);
        changed();
    };
    QFrame* enableRow = makeRow(ports.host, QPixmap(), AppSplitRules::title(), QString(), appsToggle, nullptr,
                                tc(QColor(250, 250, 250)));
    fitRowIntoPadding(enableRow, 16);
    box->addWidget(enableRow);
    box->addSpacing(24);
    QFrame* segments = makeSegmented({SiteSplitStore::viaVpnText(), SiteSplitStore::directText()},
                                     &appsSegVpn, &appsSegDirect, [this](int index) {
                                         AppSplitRules::setModeFromSegment(split, index);
                                         changed();
                                     });
    box->addWidget(segments);
    box->addSpacing(8);
    appsDescription = wrappedLabel(QString(), 16, 400, "#E4E4E7");
    box->addWidget(appsDescription);
    box->addSpacing(24);
    box->addWidget(buildNotice());
    auto* list = new QWidget;
    appsListLayout = vbox(list, 0, 0, 0, 0);
    box->addWidget(list);
    box->addStretch(1);
    appsLockList << appsToggle << segments << appsDescription << list;
    return body;
}

// What the list does on this machine, in both modes; it changes nothing.
QWidget* AppSplitPage::buildNotice()
{
    auto* frame = new QFrame;
    frame->setStyleSheet(
        themed(QStringLiteral("QFrame{background-color:@bgAction@;border:none;border-radius:16px;}")));
    auto* box = new QHBoxLayout(frame);
    box->setContentsMargins(16, 12, 16, 12);
    box->setSpacing(12);
    auto* icon = new QLabel;
    icon->setFixedSize(24, 24);
    icon->setScaledContents(true);
    icon->setPixmap(makeIcon(IconInfo, tc(QColor(9, 9, 11)), 24));
    icon->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    box->addWidget(icon, 0, Qt::AlignTop);
    noticeLabel = wrappedLabel(AppSplitRules::notice(OrvoPlatform::SplitTunnelComponent::available()), 14,
                               400, "#09090B");
    box->addWidget(noticeLabel, 1);
    return frame;
}

void AppSplitPage::refresh()
{
    if (appsToggle) appsToggle->setCheckedSilently(split->enabled);
    if (appsSegVpn && appsSegDirect) {
        styleSegment(appsSegVpn, split->mode == 2);
        styleSegment(appsSegDirect, split->mode == 1);
    }
    if (appsDescription) appsDescription->setText(AppSplitRules::description(split->mode));
    if (!appsListLayout) return;
    clearRows(ports.host, appsListLayout);
    const QString search = appSearchField ? appSearchField->text() : QString();
    for (const QString& path : AppSplitRules::visible(split->apps, search)) {
        QFrame* row = makeRow(
            ports.host, QPixmap(), path, QString(), trashMark(24), [this, path] { confirmRemoveApp(path); },
            tc(QColor(228, 228, 231)));
        fitRowIntoPadding(row, 16);
        appsListLayout->addWidget(row);
    }
    appsListLayout->addStretch(1);
    installRowFilter(ports.host.window, appsListLayout);
}

void AppSplitPage::changed()
{
    refresh();
    emit splitStateChanged();
}

void AppSplitPage::onAddAppClicked()
{
    const FileDialogSpec spec{AppSplitRules::pickerTitle(), QString(), AppSplitRules::pickerFilter()};
    const QStringList chosen = ports.openExecutables ? ports.openExecutables(spec) : QStringList();
    if (chosen.isEmpty()) return;
    const AppSplitRules::Added added = AppSplitRules::add(split, chosen);
    if (!added.refused.isEmpty())
        ports.showToast(AppSplitRules::refusedText(added.refused.first()), SiteListRules::kToastMs, true);
    changed();
}

void AppSplitPage::confirmRemoveApp(const QString& path)
{
    if (!ports.sheets) return;
    openQuestionSheet(
        *ports.sheets, SiteListRules::removeTitle(path), QString(), continueText(), cancelText(),
        [this, path] {
            AppSplitRules::remove(split, path);
            changed();
        },
        false, false);
}
