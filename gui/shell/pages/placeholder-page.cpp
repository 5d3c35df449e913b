#include "gui/shell/pages/placeholder-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(OrvoUi::PageId page, QWidget* parent) : QWidget(parent), id(page)
{
    const OrvoUi::PageInfo* info = OrvoUi::pageInfo(OrvoUi::pageIndex(page));
    setObjectName(QStringLiteral("placeholderPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    auto* title =
        new QLabel(uiRussian ? QString::fromUtf8(info->titleRu) : QString::fromUtf8(info->title), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* note = new QLabel(t("Page %1 · %2 · not built yet", "Страница %1 · %2 · ещё не готова")
                                .arg(OrvoUi::pageIndex(page))
                                .arg(QString::fromLatin1(OrvoUi::subsystemName(info->owner))),
                            this);
    note->setObjectName(QStringLiteral("muted"));
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    layout->addStretch(1);
}
