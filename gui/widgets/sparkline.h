// A strip of latency bars, one per sample, standing on the bottom edge; a
// failed sample is a full red bar. Fewer than 24 samples keep 24 slots' width.
#pragma once

#include <QList>
#include <QWidget>

class Sparkline : public QWidget
{
public:
    using QWidget::QWidget;

    // Latencies in ms, oldest first; negative = failed probe.
    QList<int> samples;

    // A sample's bar height in a widget `height` pixels high (at least 2).
    static int barHeight(int sample, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
};
