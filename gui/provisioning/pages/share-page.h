// The share page: the share form (user name, server, protocol and format
// pickers, the Share button with its status line) and the users view (the
// stored share clients with a search). It shows what the window gives it and
// reports the user's choices; the window runs the shares and the pickers.
#pragma once

#include "gui/widgets/toolkit-host.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class ElideLabel;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SegCell;

class SharePage : public QWidget
{
    Q_OBJECT
public:
    enum View : int
    {
        ConnectionView = 0,
        UsersView = 1,
    };

    explicit SharePage(const ToolkitHost& host, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return name; }
    QLabel* nameError() const { return nameErrorLabel; }
    ElideLabel* serverValue() const { return serverLabel; }
    ElideLabel* protocolValue() const { return protocolLabel; }
    ElideLabel* formatValue() const { return formatLabel; }
    QFrame* formatRow() const { return formatFrame; }
    QWidget* actionBlock() const { return action; }
    QPushButton* shareButton() const { return share; }
    QLabel* statusLabel() const { return status; }
    QToolButton* moreButton() const { return more; }
    QToolButton* searchButton() const { return search; }
    QToolButton* searchCloseButton() const { return searchClose; }
    QFrame* searchRow() const { return searchFrame; }
    QLineEdit* searchEdit() const { return searchField; }
    QWidget* usersHeader() const { return usersTitle; }
    QVBoxLayout* usersList() const { return users; }
    SegCell* connectionCell() const { return connectionSeg; }
    SegCell* usersCell() const { return usersSeg; }
    QScrollArea* scrollArea() const { return area; }

    int view() const { return shownView; }
    // Shows one view; the rows of server and protocol stay in both.
    void setView(int view);

    // The format row's value, and whether it can be picked (two formats or more).
    void setFormatRow(const QString& text, bool enabled);

    // Rebuilds the users list from `names`, filtered by the search text.
    void setUsers(const QStringList& names);

    // The status line under the Share button; an empty text hides it.
    void showStatus(const QString& text, bool error);
    // While a separate user is being made, the Share button and its status are disabled.
    void setBusy(bool busy);

signals:
    void viewPicked(int view);
    void moreClicked();
    void serverRowClicked();
    void protocolRowClicked();
    void formatRowClicked();
    // The name field was not empty when Share was pressed.
    void shareClicked();
    void searchChanged();
    void clientClicked(const QString& name);

private:
    QWidget* buildHeader();
    QWidget* buildBody();
    QWidget* buildNameBlock();
    QWidget* buildUsersHeader();
    QFrame* buildSearchRow();
    QWidget* buildActionBlock();
    void onShareClicked();
    void openSearch();
    void closeSearch();
    QWidget* emptyUsersLabel(const QString& filter);

    ToolkitHost host;
    int shownView = ConnectionView;
    SegCell* connectionSeg = nullptr;
    SegCell* usersSeg = nullptr;
    QLabel* description = nullptr;
    QWidget* nameBlock = nullptr;
    QLineEdit* name = nullptr;
    QLabel* nameErrorLabel = nullptr;
    ElideLabel* serverLabel = nullptr;
    ElideLabel* protocolLabel = nullptr;
    ElideLabel* formatLabel = nullptr;
    QFrame* formatFrame = nullptr;
    QWidget* usersTitle = nullptr;
    QToolButton* more = nullptr;
    QToolButton* search = nullptr;
    QToolButton* searchClose = nullptr;
    QFrame* searchFrame = nullptr;
    QLineEdit* searchField = nullptr;
    QWidget* usersBox = nullptr;
    QVBoxLayout* users = nullptr;
    QWidget* action = nullptr;
    QPushButton* share = nullptr;
    QLabel* status = nullptr;
    QScrollArea* area = nullptr;
};
