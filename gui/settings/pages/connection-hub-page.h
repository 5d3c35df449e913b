// The connection settings hub: four switches stored at once and the rows that
// open the routing and protection pages. Simple mode builds only the DNS
// switch and the kill switch row.
#pragma once

#include <QHash>
#include <QWidget>

class QFrame;
class QLabel;
class Toggle;
struct PreferencePorts;

class ConnectionHubPage : public QWidget
{
    Q_OBJECT
public:
    ConnectionHubPage(const PreferencePorts& ports, bool simpleMode, int socksPort,
                      QWidget* parent = nullptr);

    // The proxy-only row names the SOCKS port of the last connection.
    void showSocksPort(int port);

    // By row id (the switches' ids are their setting keys).
    QFrame* row(const QString& id) const { return rows.value(id); }
    Toggle* toggle(const QString& key) const { return toggles.value(key); }
    QStringList rowIds() const { return order; }

signals:
    void pageRequested(int page);
    // A split page: its opener locks it while a tunnel is up and refreshes it.
    void splitPageRequested(int page);

private:
    void onSwitch(const QString& key, bool on);

    const PreferencePorts& ports;
    QStringList order;
    QHash<QString, QFrame*> rows;
    QHash<QString, Toggle*> toggles;
    QHash<QString, QLabel*> subtitles;
};
