// What one share offers on the share result page: the texts to copy, show and
// save, the QR codes, and the save dialog's proposals. Formats: 0 the app's
// own orvo:// link and JSON, 1 OpenVPN .ovpn, 2 WireGuard .conf, 3 OWG .conf,
// 4 Xray JSON with a vless:// link. Full access shares the server file whole.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

enum ShareFormat : int
{
    AppShareFormat = 0,
    OpenVpnShareFormat = 1,
    WireGuardShareFormat = 2,
    OwgShareFormat = 3,
    XrayShareFormat = 4,
};

// 1 openvpn, 2 wireguard, 3 awg, 4 xray, 0 any other id (exact match).
int nativeShareFormat(const QString& protocol);
// The protocol a native format shares; empty for the app format.
QString protocolOfShareFormat(int format);
// The format's name in the format picker.
QString shareFormatName(int format);

// The catalogue ids the server file holds usable data for, in catalogue order.
QStringList shareableProtocols(const QJsonObject& serverFile);
// The app format, then the protocol's native format when it has one.
QList<int> shareableFormats(const QString& protocol);

// The configuration as indented JSON, compressed as Qt does at level 8.
QByteArray packShareConfig(const QJsonObject& config);
// "orvo://" and the bytes in base64url without padding: no "+", "/" or "=".
QString encodeShareLink(const QByteArray& bytes);

struct ShareContent
{
    QString header;        // title of the result page
    QString contentHeader; // title of the connection-settings sheet
    QString configText;    // what Copy copies and the sheet shows
    QString fileText;      // what Save writes
    QString nativeString;  // the vless:// link of an Xray share, else empty
    QStringList qrParts;   // none, one code, or the parts of a multi-part payload
    QString qrError;       // why a payload has no QR parts, when it was refused
    QString fileExt;       // with its dot
    QString fileBase;
    QString saveTitle;
    bool fullAccess = false; // holds the server's SSH password

    bool isEmpty() const { return configText.isEmpty() && fileText.isEmpty(); }

    // Formats 0 to 4 (any other code is 0) of `config` for `protocol`. The app
    // format never carries "ssh…" members.
    static ShareContent prepare(int format, const QJsonObject& config, const QString& protocol,
                                const QString& serverName);
    // The server file whole, SSH credentials included.
    static ShareContent prepareFullAccess(const QJsonObject& serverFile, const QString& serverName);
};
