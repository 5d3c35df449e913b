// The "VPN protocol" page: OWG, WireGuard and XRay as radio rows (active,
// installed, or to install) for the current server. A tap tells the window
// which protocol was picked; switching or installing is the window's.
#pragma once

#include "gui/profiles/protocol-choices.h"
#include "gui/widgets/toolkit-host.h"

#include <QWidget>

class QVBoxLayout;

class ProtocolPage : public QWidget
{
    Q_OBJECT
public:
    explicit ProtocolPage(const ToolkitHost& host, QWidget* parent = nullptr);

    QVBoxLayout* protocolList() const { return list; }
    // Rebuilds every row; the old ones go later.
    void setChoices(const QList<ProtoChoice>& choices);

signals:
    void protocolPicked(const QString& id);

private:
    QWidget* window_ = nullptr; // hover rows filter through the window
    QVBoxLayout* list = nullptr;
};

// A row's radio mark: fixed 24 x 24, the state's pixmap. The caller puts the
// glow on the active one once the mark sits in its row.
class QLabel;
QLabel* protoRadioLabel(int state);
// The title and description column of a protocol row.
QLayout* protoRowTexts(const ProtoChoice& choice, bool fixedTitleHeight);
