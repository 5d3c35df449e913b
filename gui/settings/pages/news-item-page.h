// One news item: its title in the page header, elided to the window, and its
// text. Filled each time the page is shown.
#pragma once

#include <QWidget>

class ElideLabel;
class QLabel;
struct NewsItem;
struct PreferencePorts;

class NewsItemPage : public QWidget
{
    Q_OBJECT
public:
    explicit NewsItemPage(const PreferencePorts& ports, QWidget* parent = nullptr);

    // The title elided to `windowWidth` - 110 px at 18 px weight 600.
    void showItem(const NewsItem& item, int windowWidth);

    ElideLabel* titleLabel() const { return newsItemTitle; }
    QLabel* textLabel() const { return newsItemText; }

private:
    ElideLabel* newsItemTitle = nullptr;
    QLabel* newsItemText = nullptr;
};
