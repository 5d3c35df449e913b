// A 40 px high pill button on the home page; its children (icon, texts) pass
// their hover on to it, and it lights up while the pointer is inside.
#pragma once

#include <QWidget>

#include <functional>

class QPropertyAnimation;

class SplitPill : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double hoverT READ hoverT WRITE setHoverT)
public:
    explicit SplitPill(QWidget* parent = nullptr);

    // A left-button press and release, both inside the pill.
    std::function<void()> onClick;

    double hoverT() const { return hover; }
    void setHoverT(double value);
    bool isHovered() const { return hovered; }
    bool isPressed() const { return pressed; }
    QPropertyAnimation* hoverAnimation() const { return hoverAnim; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followCursor();

    QPropertyAnimation* hoverAnim;
    double hover = 0;
    bool hovered = false;
    bool pressed = false;
};
