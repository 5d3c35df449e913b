// A pale raised status-cluster panel that looks the same in both themes.
#pragma once

#include <QWidget>

class LuxPanelLight : public QWidget
{
    Q_OBJECT
public:
    explicit LuxPanelLight(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
