// The cue that a card's content goes on past its edge: a short fade of the
// card's own fill over the viewport's bottom (or top) while the content can
// scroll further that way. It never takes a click, and content that cannot
// scroll never shows it; the fading indicator keeps its own rule.
#pragma once

#include <QWidget>

class QAbstractScrollArea;

class ScrollEdgeCue : public QWidget
{
    Q_OBJECT
public:
    enum class Edge
    {
        Top,
        Bottom
    };
    static constexpr int kHeight = 28;

    // Lives in `area` (its parent), over the viewport's `edge`, until the area goes.
    ScrollEdgeCue(QAbstractScrollArea* area, Edge edge);

    Edge edge() const { return side; }

public slots:
    // Placed over its edge of the viewport and shown while content lies beyond it.
    void follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractScrollArea* area;
    Edge side;
};

// Both cues for `area`, once however often this runs.
void wearScrollEdgeCues(QAbstractScrollArea* area);
