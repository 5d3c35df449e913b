// Geo routing: the switch, and the countries whose traffic leaves through the
// regular connection. Every showing reads the store (writing nothing) and
// applies the split lock.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QFrame;
class Toggle;
struct PreferencePorts;

class GeoRoutingPage : public QWidget
{
    Q_OBJECT
public:
    explicit GeoRoutingPage(const PreferencePorts& ports, QWidget* parent = nullptr);

    // The switches as stored, then the lock.
    void refresh();

    Toggle* mainToggle() const { return geoToggle; }
    Toggle* ruToggle() const { return geoRuToggle; }
    Toggle* cnToggle() const { return geoCnToggle; }
    QFrame* mainRow() const { return geoMainRow; }
    const QList<QPointer<QWidget>>& lockList() const { return geoLockList; }

signals:
    void splitStateChanged();

private:
    QFrame* makeGeoCategoryRow(const QString& title, const QString& code, const QString& subtitle,
                               Toggle** out);
    QFrame* flipRow(const QString& title, const QString& subtitle, Toggle* toggle);

    const PreferencePorts& ports;
    Toggle* geoToggle = nullptr;
    Toggle* geoRuToggle = nullptr;
    Toggle* geoCnToggle = nullptr;
    QFrame* geoMainRow = nullptr;
    QList<QPointer<QWidget>> geoLockList;
};
