// A page background: the base colour with a softly shaded panel below panelTop.
#pragma once

#include <QWidget>

class LuxBg : public QWidget
{
    Q_OBJECT
public:
    explicit LuxBg(QWidget* parent = nullptr);

    // Where the shaded panel starts, set once by the builder.
    int panelTop = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};
