// Split tunnelling by application: the switch, the mode, the executables by
// absolute path with a search over them, and the notice of what this build
// does with them. The state is the window's (`split`), written through to
// the store on every change.
#pragma once

#include "gui/base/settings-keys.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class SegCell;
class Toggle;
struct PreferencePorts;

class AppSplitPage : public QWidget
{
    Q_OBJECT
public:
    // `split` is the window's state; it outlives the page.
    AppSplitPage(const PreferencePorts& ports, OrvoSettings::AppSplitSettings* split,
                 QWidget* parent = nullptr);

    void refresh();
    const QList<QPointer<QWidget>>& lockList() const { return appsLockList; }

    Toggle* enableToggle() const { return appsToggle; }
    SegCell* viaVpnCell() const { return appsSegVpn; }
    SegCell* directCell() const { return appsSegDirect; }
    QLabel* description() const { return appsDescription; }
    QLabel* notice() const { return noticeLabel; }
    QVBoxLayout* listLayout() const { return appsListLayout; }
    QLineEdit* searchField() const { return appSearchField; }
    QToolButton* addButton() const { return appAddButton; }

    void onAddAppClicked();
    void confirmRemoveApp(const QString& path);

signals:
    void splitStateChanged();

private:
    QWidget* buildBody();
    QWidget* buildNotice();
    void changed();

    const PreferencePorts& ports;
    OrvoSettings::AppSplitSettings* split;
    Toggle* appsToggle = nullptr;
    SegCell* appsSegVpn = nullptr;
    SegCell* appsSegDirect = nullptr;
    QLabel* appsDescription = nullptr;
    QLabel* noticeLabel = nullptr;
    QVBoxLayout* appsListLayout = nullptr;
    QLineEdit* appSearchField = nullptr;
    QToolButton* appAddButton = nullptr;
    QWidget* appsAddPanel = nullptr;
    QList<QPointer<QWidget>> appsLockList;
};
