// The DNS servers the kill switch leaves reachable: a list of IPv4 addresses
// to add to by typing, delete from by clicking a row, import and export. The
// page is not locked while a tunnel is up; the list goes with the next connection.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;
class QVBoxLayout;
struct PreferencePorts;

class DnsExceptionsPage : public QWidget
{
    Q_OBJECT
public:
    explicit DnsExceptionsPage(const PreferencePorts& ports, QWidget* parent = nullptr);

    // The rows again from the store.
    void refresh();

    QLineEdit* field() const { return ksEdit; }
    QToolButton* addButton() const { return ksAddButton; }
    QToolButton* moreButton() const { return ksMoreButton; }
    QVBoxLayout* listLayout() const { return ksListLayout; }

    void onKsAddClicked();
    void openKsMoreMenu();
    void ksImportExceptions(bool replace);
    void ksExportExceptions();
    void confirmKsDelete(const QString& address);

private:
    QWidget* buildList();

    const PreferencePorts& ports;
    QVBoxLayout* ksListLayout = nullptr;
    QLineEdit* ksEdit = nullptr;
    QToolButton* ksAddButton = nullptr;
    QToolButton* ksMoreButton = nullptr;
};
