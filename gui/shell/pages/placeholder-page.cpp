#include "gui/shell/pages/placeholder-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(OrvoUi::PageId page, QWidget* parent) : QWidget(parent), id(page)
{
    setObjectName(QStringLiteral("placeholderPage"));
}

// Its texts are made when it is first shown: the window holds one at every
// index from the start, and most are replaced before anyone sees them.
void PlaceholderPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!layout()) buildTexts();
}

void PlaceholderPage::buildTexts()
{
    const OrvoUi::PageInfo* info = OrvoUi::pageInfo(OrvoUi::pageIndex(id));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    auto* title =
        new QLabel(uiRussian ? QString::fromUtf8(info->titleRu) : QString::fromUtf8(info->title), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* note = new QLabel(t("Page %1 · %2 · not built yet", "Страница %1 · %2 · ещё не готова")
                                .arg(OrvoUi::pageIndex(id))
                                .arg(QString::fromLatin1(OrvoUi::subsystemName(info->owner))),
                            this);
    note->setObjectName(QStringLiteral("muted"));
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    layout->addStretch(1);
    // Children made while showing would otherwise wait for the next turn.
    title->show();
    note->show();
}
