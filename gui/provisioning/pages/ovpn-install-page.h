// The OpenVPN install options page: the protocol's description, its "More
// detailed" sheet, the transport (UDP or TCP) and the server port, and the
// Install button. It shows state and reports the user's choices; the window
// keeps the chosen transport and starts the install.
#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class SegCell;
struct ToolkitHost;

class OvpnInstallPage : public QWidget
{
    Q_OBJECT
public:
    explicit OvpnInstallPage(const ToolkitHost& host, QWidget* parent = nullptr);

    QLineEdit* portEdit() const { return port; }
    QFrame* portField() const { return field; }
    QLabel* portError() const { return error; }
    SegCell* udpCell() const { return udp; }
    SegCell* tcpCell() const { return tcp; }
    QPushButton* installButton() const { return install; }
    QPushButton* moreButton() const { return more; }

    void setPort(int value);
    // The port as typed, or 0 when it is no number from 1 to 65535.
    int portValue() const;

signals:
    void transportChosen(const QString& transport);
    void installClicked();
    void moreDetailedClicked();

protected:
    // The port frame shows the port edit's focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildBody();
    QFrame* buildPortField();
    QWidget* buildFooter();
    void showPortError();

    QLineEdit* port = nullptr;
    QFrame* field = nullptr;
    QLabel* error = nullptr;
    SegCell* udp = nullptr;
    SegCell* tcp = nullptr;
    QPushButton* install = nullptr;
    QPushButton* more = nullptr;
};

// A port field's text as a port: a decimal number from 1 to 65535, else 0.
int portFromText(const QString& text);
