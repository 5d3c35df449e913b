// Full access to the server: the page that warns, names the server and has
// one Share button, and the small drawer of the share page that leads to it.
// The receiver gets the server file whole, SSH password included, so the page
// says so plainly before anything is made.
#pragma once

#include "gui/widgets/toolkit-host.h"

#include <QWidget>

#include <functional>

class BottomSheets;
class ElideLabel;
class QLabel;
class QPushButton;
class QScrollArea;

class ShareFullAccessPage : public QWidget
{
    Q_OBJECT
public:
    explicit ShareFullAccessPage(const ToolkitHost& host, QWidget* parent = nullptr);

    ElideLabel* serverValue() const { return server; }
    QLabel* warningLabel() const { return warning; }
    QLabel* secretWarningLabel() const { return secretWarning; }
    QPushButton* shareButton() const { return share; }
    QScrollArea* scrollArea() const { return area; }

    // What full access hands over, said before anything is produced.
    static QString secretWarningText();

signals:
    void serverRowClicked();
    void shareClicked();

private:
    QWidget* buildBody(const ToolkitHost& host);

    ElideLabel* server = nullptr;
    QLabel* warning = nullptr;
    QLabel* secretWarning = nullptr;
    QPushButton* share = nullptr;
    QScrollArea* area = nullptr;
};

// The share page's drawer: what full access is for, and one row that runs `onShare`.
void openShareFullAccessDrawer(BottomSheets& sheets, std::function<void()> onShare);
