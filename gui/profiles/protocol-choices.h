// The protocol lists of the protocol page, the chooser sheet and the protocol
// settings page, as data: which rows, in which state, with which titles.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// A row's radio mark: the active protocol, an installed one, or one to install.
enum ProtoRowState : int
{
    ProtoActive = 0,
    ProtoInstalled = 1,
    ProtoMissing = 2,
};

struct ProtoChoice
{
    QString id;
    QString title;
    QString description;
    int state = ProtoMissing;
};

// The catalogue against the server file; the page leaves out OpenVPN and
// IPsec (`pageRows`), the sheet lists all five.
QList<ProtoChoice> protoChoices(const QJsonObject& profile, bool pageRows);

enum class ProtoSettingsAction
{
    ConnectionSettings, // the client settings page (awg, wireguard)
    ServerSettings,     // the OpenVPN install options
    ClearProfile,
    Remove,
};

struct ProtoSettingsRow
{
    ProtoSettingsAction action;
    QString title;
    bool chevron = false;     // opens a page
    bool destructive = false; // title in red
};

// The page title, "<title> settings".
QString protoSettingsTitle(const QString& id);
// The rows of the protocol settings page for `id`, top to bottom.
QList<ProtoSettingsRow> protoSettingsRows(const QString& id);
