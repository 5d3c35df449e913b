// The line that shows subscription fetches under way: what is being fetched
// and how far, over a thin bar (moving while the size is not known). Hidden
// while nothing is fetched.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class SubscriptionFetches;

class FetchProgressStrip : public QWidget
{
    Q_OBJECT
public:
    explicit FetchProgressStrip(QWidget* parent = nullptr);

    void showFetches(const SubscriptionFetches& fetches);

    QLabel* label() const { return text; }
    QProgressBar* bar() const { return progress; }

private:
    QLabel* text = nullptr;
    QProgressBar* progress = nullptr;
};
