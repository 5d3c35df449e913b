// A 1 px vertical rule that fades out at both ends.
#pragma once

#include <QWidget>

class LuxVLine : public QWidget
{
    Q_OBJECT
public:
    explicit LuxVLine(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
