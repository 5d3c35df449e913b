// The 40 x 4 handle at the top of a bottom sheet.
#pragma once

#include <QWidget>

class LuxGrab : public QWidget
{
    Q_OBJECT
public:
    explicit LuxGrab(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
