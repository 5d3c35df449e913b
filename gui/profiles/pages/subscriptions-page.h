// The subscriptions page: a URL and an optional name with "Add subscription",
// the automatic-refresh switch, the fetches under way, and every stored
// subscription with its server count, end date, Update and Delete. The page
// fetches and deletes nothing itself: it tells the window what was asked.
#pragma once

#include "gui/profiles/subscription-list-rows.h"
#include "gui/widgets/toolkit-host.h"

#include <QList>
#include <QWidget>

class FetchProgressStrip;
class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Toggle;

class SubscriptionsPage : public QWidget
{
    Q_OBJECT
public:
    // `autoUpdate`: the stored switch, as read when the page is built.
    SubscriptionsPage(const ToolkitHost& host, bool autoUpdate, QWidget* parent = nullptr);

    QLineEdit* urlField() const { return url; }
    QLineEdit* nameField() const { return name; }
    QPushButton* addButton() const { return add; }
    QFrame* autoUpdateRow() const { return autoRow; }
    Toggle* autoUpdateToggle() const { return autoToggle; }
    QVBoxLayout* listLayout() const { return list; }
    FetchProgressStrip* progress() const { return strip; }
    // The Update buttons of the rows shown, in row order.
    QList<QToolButton*> updateButtons() const { return updates; }

    // Rebuilds the list: one row each, or the empty-list line.
    void setRows(const QList<SubscriptionListRow>& rows);
    // The progress line, and no second Update of a subscription being fetched.
    void showFetches(const SubscriptionFetches& fetches);

    // The Add button: nothing for a blank URL, else the request and both fields cleared.
    void onAddClicked();

signals:
    void addRequested(const QString& url, const QString& name);
    void autoUpdateChanged(bool on);
    void updateRequested(const QString& url, const QString& name);
    void deleteRequested(const QString& id, const QString& name);

private:
    QWidget* buildInput();
    QFrame* buildAutoUpdateRow(const ToolkitHost& host, bool autoUpdate);
    QWidget* buildRow(const SubscriptionListRow& row);

    QLineEdit* url = nullptr;
    QLineEdit* name = nullptr;
    QPushButton* add = nullptr;
    QFrame* autoRow = nullptr;
    Toggle* autoToggle = nullptr;
    FetchProgressStrip* strip = nullptr;
    QVBoxLayout* list = nullptr;
    QList<QToolButton*> updates;
    QStringList updateUrls; // parallel to `updates`
};
