// Split tunnelling by site: the switch, the mode (only the listed sites through
// the VPN, or the listed sites around it), the list of the mode in force, the
// field that adds to it and the more button's menu (import, export, clear).
// The page locks while a tunnel is up, when its opener asks.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SegCell;
class Toggle;
struct PreferencePorts;

class SiteSplitPage : public QWidget
{
    Q_OBJECT
public:
    explicit SiteSplitPage(const PreferencePorts& ports, QWidget* parent = nullptr);

    // The switch, the segments, the description and the rows as stored.
    void refresh();
    // The controls the lock disables while a tunnel is up, in the lock's order.
    const QList<QPointer<QWidget>>& lockList() const { return sitesLockList; }

    Toggle* enableToggle() const { return sitesToggle; }
    SegCell* viaVpnCell() const { return sitesSegVpn; }
    SegCell* directCell() const { return sitesSegDirect; }
    QLabel* description() const { return sitesDescription; }
    QVBoxLayout* listLayout() const { return sitesListLayout; }
    QLineEdit* field() const { return siteField; }
    QToolButton* addButton() const { return siteAddButton; }
    QToolButton* moreButton() const { return sitesMoreButton; }

    void onAddSiteClicked();
    void confirmRemoveSite(const QString& site);
    // The more button's menu and its actions.
    void openSitesMenu();
    void importSites(bool replace);
    void exportSites();
    void confirmClearSites();

signals:
    // The switch or the list changed: the home status line follows.
    void splitStateChanged();

private:
    QWidget* buildBody();
    void changed();

    const PreferencePorts& ports;
    Toggle* sitesToggle = nullptr;
    SegCell* sitesSegVpn = nullptr;
    SegCell* sitesSegDirect = nullptr;
    QLabel* sitesDescription = nullptr;
    QVBoxLayout* sitesListLayout = nullptr;
    QLineEdit* siteField = nullptr;
    QToolButton* siteAddButton = nullptr;
    QToolButton* sitesMoreButton = nullptr;
    QWidget* sitesAddPanel = nullptr;
    QScrollArea* sitesListArea = nullptr;
    QList<QPointer<QWidget>> sitesLockList;
};
