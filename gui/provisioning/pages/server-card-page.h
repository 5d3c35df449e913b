// The server card: the current server's name with back and rename, its
// address line, and three tabs: Protocols (installed or to install),
// Services (not offered by this build) and Management (scan, update, reboot,
// remove from the application, clear). It shows what the window gives it and
// reports the rows clicked; the window runs them.
#pragma once

#include "gui/widgets/toolkit-host.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class ElideLabel;
class PageFade;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

class ServerCardPage : public QWidget
{
    Q_OBJECT
public:
    enum ManagementAction : int
    {
        ScanServer = 0,
        UpdatePackages = 1,
        RebootServer = 2,
        RemoveServer = 3,
        ClearServer = 4,
    };

    struct ProtocolRow
    {
        QString id;
        QString title;
        QString description;
        bool installed = false;
    };

    // In simple mode the tab strip is hidden and the Protocols tab ends with
    // the removal of the server.
    ServerCardPage(const ToolkitHost& host, bool simpleMode, QWidget* parent = nullptr);

    ElideLabel* titleLabel() const { return title; }
    QLabel* subtitleLabel() const { return subtitle; }
    QToolButton* renameButton() const { return rename; }
    QWidget* tabStrip() const { return strip; }
    QPushButton* tabButton(int index) const { return tabs.at(size_t(index)); }
    QWidget* underline() const { return bar; }
    QStackedWidget* stack() const { return cards; }
    PageFade* fade() const { return cardFade; }
    QVBoxLayout* protocolsList() const { return lists[0]; }
    QVBoxLayout* servicesList() const { return lists[1]; }
    QVBoxLayout* managementList() const { return lists[2]; }

    void setTitle(const QString& text);
    // Rebuilds the three tabs and returns to the Protocols tab.
    void fill(const QList<ProtocolRow>& protocols);
    // Selects tab 0..2: button colours, the underline glides, the tab cross-fades.
    void setUnderlineTab(int index);

    static constexpr int kTabWidth = 116;

signals:
    void renameClicked();
    void protocolClicked(const QString& id, bool installed);
    void serviceClicked();
    void managementClicked(int action);

protected:
    // Keeps the fade over the tab stack.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildSubtitle();
    QWidget* buildTabStrip();
    QWidget* makeServerCardTab(QVBoxLayout** contentOut);
    void clearList(QVBoxLayout* list);
    void fillProtocols(const QList<ProtocolRow>& protocols);
    void fillServices();
    void fillManagement();
    void glideUnderline(int index);
    void crossFade(int index);

    ToolkitHost host;
    bool simple = false;
    int tabCounter = 0;
    ElideLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QToolButton* rename = nullptr;
    QWidget* strip = nullptr;
    std::array<QPushButton*, 3> tabs{};
    QWidget* bar = nullptr;
    QStackedWidget* cards = nullptr;
    PageFade* cardFade = nullptr;
    std::array<QVBoxLayout*, 3> lists{};
    QPointer<QPropertyAnimation> cardUnderlineAnimation;
    QPointer<QPropertyAnimation> cardFadeAnimation;
};
