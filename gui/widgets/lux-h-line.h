// A 1 px horizontal accent rule that fades out at both ends.
#pragma once

#include <QWidget>

class LuxHLine : public QWidget
{
    Q_OBJECT
public:
    explicit LuxHLine(int peakAlpha, QWidget* parent = nullptr);

    // The accent's alpha (0..255) at the middle.
    int peakAlpha;

protected:
    void paintEvent(QPaintEvent* event) override;
};
