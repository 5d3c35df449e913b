// The raised status-cluster panel of the home page (one of its skins).
#pragma once

#include <QWidget>

class LuxPanel : public QWidget
{
    Q_OBJECT
public:
    explicit LuxPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
