// A pale sunken well that looks the same in both themes.
#pragma once

#include <QWidget>

class LuxWellLight : public QWidget
{
    Q_OBJECT
public:
    explicit LuxWellLight(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
