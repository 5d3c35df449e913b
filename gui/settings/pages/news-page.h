// The news list: one card per item of the local feed, an orange dot on the
// items never opened. Showing the page counts every item as seen for the
// badge; a card opens its item.
#pragma once

#include <QWidget>

#include <memory>

class NewsFeed;
class QVBoxLayout;
struct PreferencePorts;

class NewsPage : public QWidget
{
    Q_OBJECT
public:
    // `feed` is the window's feed, shared with the item page and the badge.
    NewsPage(const PreferencePorts& ports, std::shared_ptr<NewsFeed> feed, QWidget* parent = nullptr);

    // Marks every item seen, then builds the cards again.
    void refresh();

    QVBoxLayout* listLayout() const { return newsListLayout; }
    QWidget* emptyState() const { return newsEmptyState; }

signals:
    // The badge's count changed.
    void badgeChanged();
    void itemOpened(int index);

private:
    QWidget* buildCard(int index);

    const PreferencePorts& ports;
    std::shared_ptr<NewsFeed> feed;
    QVBoxLayout* newsListLayout = nullptr;
    QWidget* newsEmptyState = nullptr;
};
