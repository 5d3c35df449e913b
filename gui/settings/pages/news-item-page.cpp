/*
 * Builds an empty header and text label once, then refills both on each showItem() call; ports is
 * needed only while constructing and is not kept.
 */
#include "gui/settings/pages/news-item-page.h"

#include "gui/settings/news-item.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QTextDocument>

NewsItemPage::NewsItemPage(const PreferencePorts& ports, QWidget* parent) : QWidget(parent)
{
    auto* body = new QWidget;
    QVBoxLayout* box = PageParts::vbox(body, 16, 6, 16, 6);
    newsItemText = wrappedLabel(QString(), 16, 400, "#E4E4E7");
    // The label treats whatever it gets as rich text, so showItem() has to convert plain text
    // first or its line breaks would collapse.
    newsItemText->setTextFormat(Qt::RichText);
    newsItemText->setOpenExternalLinks(true);
    newsItemText->setTextInteractionFlags(Qt::TextBrowserInteraction);
    box->addWidget(newsItemText);
    box->addStretch(1);
    QLabel* title = nullptr;
    PageParts::fill(this,
                    buildSubPage(ports.host, QString(), body, nullptr, 10, 6, 4, &title, nullptr, nullptr));
    // Null if the scaffold's header label is not an ElideLabel; showItem() then skips the title.
    newsItemTitle = dynamic_cast<ElideLabel*>(title);
    box->setContentsMargins(16, 6, 16, 6);
}

void NewsItemPage::showItem(const NewsItem& item, int windowWidth)
{
    // The 110 px are kept free of title text: a window 800 wide leaves 690, and one narrower than
    // 110 gives 0 rather than a negative width.
    const QString title =
        QFontMetrics(refFont(18, 600, 0)).elidedText(item.title, Qt::ElideRight, qMax(0, windowWidth - 110));
    if (newsItemTitle) newsItemTitle->setText(title);
    // Plain text keeps its line breaks; the feed may also carry markup.
    if (newsItemText)
        newsItemText->setText(Qt::mightBeRichText(item.text)
                                  ? item.text
                                  : Qt::convertFromPlainText(item.text, Qt::WhiteSpaceNormal));
}
