// The bridge's state view: the whole interface state as one map of 37 keys
// (connection, current server and protocol, traffic, the service's last
// error and the boolean preferences). Built from what the window holds; the
// preferences are read from the settings store on every call.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

struct MobileStateInputs
{
    bool up = false;            // the window's tunnel flag
    bool disconnecting = false; // the desktop disconnect's mark
    QJsonObject status;         // the last status applied
    QJsonObject profile;        // the current server file (empty when none)
    QString serverName;
    QString serverPath;
    QString protoLabel;
    // What this connection moved, as the home page's tiles show it.
    double received = 0;
    double sent = 0;
    QDateTime connectedSince; // invalid while not connected
    QString latency;          // the home screen's latency suffix
    bool splitOn = false;
    bool simpleMode = false;
    QString lang;
};

// Busy or connected: the traffic and the connected time are shown.
bool mobileStateActive(const MobileStateInputs& in);

QVariantMap mobileStateMap(const MobileStateInputs& in);

// "disconnecting", "connecting", "connected" or "idle" for a connection state.
QString orbStateWord(int state);
