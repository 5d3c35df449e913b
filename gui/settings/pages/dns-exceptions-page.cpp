#include "gui/settings/pages/dns-exceptions-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/settings/dns-exceptions.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/widgets/lux-bg.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/ready-sheets.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/scroll-areas.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

using namespace PageParts;

DnsExceptionsPage::DnsExceptionsPage(const PreferencePorts& ports, QWidget* parent)
    : QWidget(parent), ports(ports)
{
    auto* below = new QWidget;
    QVBoxLayout* box = vbox(below, 0, 0, 0, 0);
    auto* explanation = new QWidget;
    vbox(explanation, 16, 0, 16, 0)
        ->addWidget(wrappedLabel(DnsExceptions::explanation(), 16, 400, "#E4E4E7"));
    box->addWidget(explanation);
    auto* background = new LuxBg;
    background->panelTop = 6;
    vbox(background, 10, 10, 10, 10)->addWidget(buildList());
    box->addWidget(background, 1);
    fill(this, headedPage(ports.host, DnsExceptions::title(), below));
    connect(ksAddButton, &QToolButton::clicked, this, &DnsExceptionsPage::onKsAddClicked);
    connect(ksMoreButton, &QToolButton::clicked, this, &DnsExceptionsPage::openKsMoreMenu);
    refresh();
}

QWidget* DnsExceptionsPage::buildList()
{
    auto* card = new LuxSheet;
    QVBoxLayout* cardBox = vbox(card, 0, 6, 0, 6);
    QScrollArea* area = transparentArea("orvoKsScroll", "orvoKsVp");
    auto* content = new QWidget;
    QVBoxLayout* contentBox = vbox(content, 16, 6, 16, 6);
    auto* list = new QWidget;
    ksListLayout = vbox(list, 0, 0, 0, 0);
    contentBox->addWidget(list);
    contentBox->addStretch(1);
    area->setWidget(content);
    polishScrollArea(area);
    cardBox->addWidget(area, 1);
    const AddPanel panel = makeAddPanel(DnsExceptions::placeholder(), 130, 114, true);
    ksEdit = panel.field;
    ksAddButton = panel.add;
    ksMoreButton = panel.more;
    if (ports.host.window) ksEdit->installEventFilter(ports.host.window);
    cardBox->addWidget(panel.panel);
    return card;
}

void DnsExceptionsPage::refresh()
{
    if (!ksListLayout) return;
    clearRows(ports.host, ksListLayout);
    const QStringList addresses = DnsExceptions::stored();
    if (addresses.isEmpty()) {
        // In a plain holder: the row pass below would take a label for a row.
        auto* holder = new QWidget;
        vbox(holder, 0, 0, 0, 0)->addWidget(wrappedLabel(DnsExceptions::emptyText(), 14, 400, "#A1A1AA"));
        ksListLayout->addWidget(holder);
    }
    for (const QString& address : addresses) {
        ksListLayout->addWidget(makeRow(
            ports.host, QPixmap(), address, QString(), trashMark(48),
            [this, address] { confirmKsDelete(address); }, tc(QColor(228, 228, 231))));
    }
    ksListLayout->addStretch(1);
    installRowFilter(ports.host.window, ksListLayout);
}

void DnsExceptionsPage::onKsAddClicked()
{
    switch (DnsExceptions::add(ksEdit ? ksEdit->text() : QString())) {
    case DnsExceptions::Added::Blank:
        return;
    case DnsExceptions::Added::Refused:
        ports.showToast(DnsExceptions::invalidText(), DnsExceptions::kToastMs);
        return;
    case DnsExceptions::Added::Appended:
    case DnsExceptions::Added::AlreadyListed:
        break;
    }
    ksEdit->clear();
    refresh();
}

void DnsExceptionsPage::openKsMoreMenu()
{
    openListMenu(ports, ksMoreButton, ListMenu::dnsExceptions(), [this](ListMenuItem::Action action) {
        if (action == ListMenuItem::Action::Export)
            ksExportExceptions();
        else
            ksImportExceptions(action == ListMenuItem::Action::ImportReplace);
    });
}

void DnsExceptionsPage::ksImportExceptions(bool replace)
{
    const QString path = ports.openFile ? ports.openFile(DnsExceptions::openDialog()) : QString();
    if (path.isEmpty()) return;
    const DnsExceptions::Import result = DnsExceptions::importFile(path, replace);
    if (result.outcome == DnsExceptions::Import::Outcome::NothingUsable)
        ports.showToast(DnsExceptions::noValidText(), DnsExceptions::kToastMs);
    if (result.outcome == DnsExceptions::Import::Outcome::Stored) refresh();
}

void DnsExceptionsPage::ksExportExceptions()
{
    const QString path =
        ports.saveFile ? ports.saveFile(DnsExceptions::saveDialog(ports.documents())) : QString();
    if (path.isEmpty()) return;
    QString error;
    if (!DnsExceptions::exportFile(path, &error)) ports.showToast(saveFailedText(), 5000, true);
}

void DnsExceptionsPage::confirmKsDelete(const QString& address)
{
    if (!ports.sheets) return;
    openQuestionSheet(
        *ports.sheets, DnsExceptions::deleteTitle(address), QString(), continueText(), cancelText(),
        [this, address] {
            DnsExceptions::remove(address);
            refresh();
        },
        false, false);
}
