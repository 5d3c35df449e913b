/*
 * Builds the Settings menu from the row data of SettingsMenu::rows and turns clicks into signals.
 * The constructor makes one widget per RowSpec, stacks them on a card and puts the card under a
 * header in a scroll area. A row that names a page emits pageRequested, the others closeRequested;
 * showing a page or closing the program is left to whoever connects.
 */
#include "gui/settings/pages/settings-menu-page.h"

#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/settings/settings-menu.h"
#include "gui/widgets/lux-bg.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/page-scaffold.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>

using namespace PageParts;

SettingsMenuPage::SettingsMenuPage(const PreferencePorts& ports, const QString& languageCode, QWidget* parent)
    : QWidget(parent), ports(ports)
{
    auto* body = new QWidget;
    auto* card = new LuxSheet;
    vbox(body, 10, 6, 10, 6)->addWidget(card, 1);
    QVBoxLayout* cardBox = vbox(card, 0, 6, 0, 6);
    for (const RowSpec& spec : SettingsMenu::rows(languageCode)) {
        // Copied out for the click handler, which runs after the loop and its spec are gone. Page
        // 0 counts as a page, while -1 asks to close.
        const int page = spec.page;
        std::function<void()> click = page >= 0
                                          ? std::function<void()>([this, page] { emit pageRequested(page); })
                                          : std::function<void()>([this] { emit closeRequested(); });
        const SpecRow made = makeSpecRow(ports.host, spec, click);
        // Kept so that setNewsBadge can rewrite the subtitle in place. If no row has this id,
        // badge stays null and setNewsBadge does nothing.
        if (spec.id == QLatin1String("news")) badge = made.subtitle;
        // The hash below has no order of its own, so the ids are also listed here from top to
        // bottom.
        order << spec.id;
        rows.insert(spec.id, made.row);
        cardBox->addWidget(made.row);
        if (spec.gapAfter) cardBox->addSpacing(10);
    }
    cardBox->addStretch(1);
    fill(this, scaffoldSettingsPage(body));
}

// The menu's own frame: the header over a scroll area on the page background.
QWidget* SettingsMenuPage::scaffoldSettingsPage(QWidget* content)
{
    auto* page = new QWidget;
    QVBoxLayout* box = vbox(page, 0, 0, 0, 0);
    box->addWidget(pageHeader(ports.host, SettingsMenu::title(), 0));
    QScrollArea* area = transparentArea("orvoSettingsScroll", "orvoSettingsVp");
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    auto* background = new LuxBg;
    background->panelTop = 6;
    vbox(background, 0, 4, 0, 4)->addWidget(content);
    content->setAutoFillBackground(false);
    content->setStyleSheet(QStringLiteral("background:transparent;"));
    ensureTrailingStretch(content);
    area->setWidget(background);
    box->addWidget(area, 1);
    return page;
}

void SettingsMenuPage::setNewsBadge(const QString& text)
{
    if (badge) badge->setText(text);
}
