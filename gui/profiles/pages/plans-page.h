// The "VPN ORVO" page: the two service plans as cards. A card only explains;
// pressing one asks the window for its hint.
#pragma once

#include "gui/widgets/toolkit-host.h"

#include <QWidget>

class PlansPage : public QWidget
{
    Q_OBJECT
public:
    explicit PlansPage(const ToolkitHost& host, QWidget* parent = nullptr);

signals:
    void owgHintRequested();
    void vlessHintRequested();
};
