/*
 * Shows the shared feed as a column of cards, or an empty-state text when it has no items.
 * refresh() marks the feed, announces the badge change and rebuilds all cards from scratch. A
 * click on a card opens the item in the feed and then emits its index, so the feed and the
 * receivers of the signals work on the same items.
 */
#include "gui/settings/pages/news-page.h"

#include "gui/base/theme-engine.h"
#include "gui/settings/news-feed.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

using namespace PageParts;

NewsPage::NewsPage(const PreferencePorts& ports, std::shared_ptr<NewsFeed> feed, QWidget* parent)
    : QWidget(parent), ports(ports), feed(std::move(feed))
{
    auto* body = new QWidget;
    QVBoxLayout* box = vbox(body, 16, 6, 16, 6);
    auto* list = new QWidget;
    newsListLayout = vbox(list, 0, 0, 0, 0);
    box->addWidget(list);
    newsEmptyState = new QWidget;
    QLabel* empty = wrappedLabel(NewsFeed::emptyText(), 18, 400, "#FAFAFA");
    empty->setAlignment(Qt::AlignHCenter);
    vbox(newsEmptyState, 0, 200, 0, 0)->addWidget(empty);
    box->addWidget(newsEmptyState, 1);
    box->addStretch(1);
    fill(this,
         buildSubPage(ports.host, NewsFeed::pageTitle(), body, nullptr, 10, 6, 4, nullptr, nullptr, nullptr));
    box->setContentsMargins(16, 6, 16, 6);
    // The parameter feed was moved from in the initialiser list and is null by now, so the member
    // has to be named through this.
    newsEmptyState->setVisible(this->feed->items().isEmpty());
}

// The feed is marked before badgeChanged() goes out, so a receiver that asks the feed for its
// count gets the new one. The old cards go before new ones are added; otherwise each showing would
// append a second set.
void NewsPage::refresh()
{
    if (!newsListLayout) return;
    feed->markAllRead();
    emit badgeChanged();
    clearRows(ports.host, newsListLayout);
    for (int i = 0; i < feed->items().size(); ++i)
        newsListLayout->addWidget(buildCard(i));
    newsEmptyState->setVisible(feed->items().isEmpty());
}

// The card remembers the index, not the item. Its click is right only while the feed keeps its
// order, so a change to the items calls for another refresh().
QWidget* NewsPage::buildCard(int index)
{
    const NewsItem& item = feed->items().at(index);
    auto* card = new QFrame;
    card->setStyleSheet(QStringLiteral("QFrame{background:transparent;border:none;}"));
    card->setMinimumHeight(56);
    auto* box = new QHBoxLayout(card);
    box->setContentsMargins(0, 4, 0, 4);
    box->setSpacing(8);
    auto* dot = new QLabel;
    dot->setFixedSize(8, 8);
    dot->setObjectName(QStringLiteral("newsDot"));
    dot->setProperty("unread", !item.read);
    // A read item keeps its 8 px dot and merely paints it transparent, so titles of read and
    // unread cards start at the same x.
    dot->setStyleSheet(item.read
                           ? QStringLiteral("background:transparent;border:none;")
                           : themed(QStringLiteral("background:#FDBA74;border-radius:4px;border:none;")));
    box->addWidget(dot, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* title = new ElideLabel(item.title);
    title->setFont(refFont(15, 600, 0));
    title->setStyleSheet(themed(QStringLiteral("background:transparent;border:none;color:#E4E4E7;")));
    column->addWidget(title);
    auto* date = new QLabel(item.cardDate());
    date->setFont(refFont(13, 500, 0));
    date->setStyleSheet(themed(QStringLiteral("color:#A1A1AA;background:transparent;border:none;")));
    column->addWidget(date);
    box->addLayout(column, 1);
    auto* chevron = new QLabel;
    chevron->setFixedSize(24, 24);
    chevron->setScaledContents(true);
    chevron->setPixmap(makeIcon(IconChevronRight, tc(QColor(228, 228, 231)), 24));
    chevron->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    box->addWidget(chevron);
    card->setCursor(Qt::PointingHandCursor);
    if (ports.host.window) card->installEventFilter(ports.host.window);
    // Both host hooks are optional; without this one the card shows but does not open.
    if (ports.host.addRowAction) {
        ports.host.addRowAction(card, [this, index] {
            // Opened in the feed first, so whoever handles itemOpened() finds the item already
            // opened.
            feed->open(index);
            emit itemOpened(index);
        });
    }
    return card;
}
