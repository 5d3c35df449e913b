// The protocol settings page: the menu of one protocol of the current server
// (its client settings or the OpenVPN server options, clearing its cached
// profile, removing it from the server). Built once with an empty title and
// refilled for the protocol each time it is shown.
#pragma once

#include "gui/profiles/protocol-choices.h"
#include "gui/widgets/toolkit-host.h"

#include <QWidget>

class ElideLabel;
class QLabel;
class QVBoxLayout;

class ProtocolSettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit ProtocolSettingsPage(const ToolkitHost& host, QWidget* parent = nullptr);

    QVBoxLayout* bodyLayout() const { return body; }
    QLabel* titleLabel() const { return title; }

    // Rebuilds the rows for `id`; each row carries `id` and its title.
    void fill(const QString& id);

signals:
    void rowPicked(ProtoSettingsAction action, const QString& id, const QString& title);

private:
    ToolkitHost kit;
    QVBoxLayout* body = nullptr;
    QLabel* title = nullptr;
};

// The 24 x 24 chevron-right of the page's navigation rows.
QLabel* chevronIcon();
