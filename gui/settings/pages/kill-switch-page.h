// The kill switch page: the switch for the next connection, the one style
// this interface offers, and the way to the DNS exceptions. While a tunnel is
// up the switch is locked; refreshing shows the stored value and writes nothing.
#pragma once

#include <QWidget>

class QFrame;
class Toggle;
struct PreferencePorts;

class KillSwitchPage : public QWidget
{
    Q_OBJECT
public:
    explicit KillSwitchPage(const PreferencePorts& ports, QWidget* parent = nullptr);

    // The switch and both rows as the store and the tunnel say.
    void refresh();

    Toggle* killSwitchToggle() const { return ksToggle; }
    QFrame* killSwitchRow() const { return ksRow; }
    QFrame* softRow() const { return ksSoftRow; }
    QFrame* exceptionsRow() const { return dnsRow; }

signals:
    void pageRequested(int page);

private:
    QFrame* buildSwitchRow();
    void onKillSwitchToggled(bool on);
    void onRowClicked();

    const PreferencePorts& ports;
    Toggle* ksToggle = nullptr;
    QFrame* ksRow = nullptr;
    QFrame* ksSoftRow = nullptr;
    QFrame* dnsRow = nullptr;
    bool ksToggleMuted = false;
    bool ksRefreshing = false;
};
