// The rules of page navigation that need no widget: the back-stack, the pages
// that show the bottom bar, which navigation button a page selects, and the
// hint of the server set-up page.
#pragma once

#include <QList>
#include <QString>

// Page numbers, oldest first, at most kLimit; the oldest is dropped beyond it.
class PageHistory
{
public:
    static constexpr int kLimit = 64;

    void push(int page);
    bool isEmpty() const { return pages.isEmpty(); }
    // Removes and returns the newest entry; 0 when empty.
    int pop();
    const QList<int>& entries() const { return pages; }

private:
    QList<int> pages;
};

// The bottom bar shows on pages 0, 1, 3 and 17 only.
bool isBarPage(int page);

inline constexpr int kNavButtonCount = 4; // home, share, settings, add
// The catalogue icon of each navigation button, in button order.
inline constexpr int kNavButtonIcons[kNavButtonCount] = {0, 25, 3, 13};
// The page each navigation button opens, in button order.
inline constexpr int kNavButtonPages[kNavButtonCount] = {0, 17, 3, 1};

// The navigation button that `page` selects, -1 for none.
int navButtonForPage(int page);

// The explanation on the server set-up page for what it was opened for.
QString sshHintText(const QString& pendingSshAction);
