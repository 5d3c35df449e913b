// A raised telemetry cell of the home page's status cluster.
#pragma once

#include <QWidget>

class LuxCell : public QWidget
{
    Q_OBJECT
public:
    explicit LuxCell(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
