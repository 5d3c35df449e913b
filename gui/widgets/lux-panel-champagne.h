// The raised status-cluster panel with a warm accent wash (one of its skins).
#pragma once

#include <QWidget>

class LuxPanelChampagne : public QWidget
{
    Q_OBJECT
public:
    explicit LuxPanelChampagne(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
