// The dim laid over the window behind a bottom sheet; a tap on it runs its
// action (the sheet's close). Its strength follows the card's travel.
#pragma once

#include "gui/widgets/click-frame.h"

#include <QColor>

class DimFrame : public ClickFrame
{
    Q_OBJECT
public:
    explicit DimFrame(QWidget* parent = nullptr);

    QColor color = QColor(0, 0, 0);
    // 0 (clear) to 1 (full: alpha 128 in the dark theme, 64 in the light one).
    double level = 1.0;

    // Repaints only on a change.
    void setColor(const QColor& value);
    void setLevel(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
};
