// The hover and press overlay of a 48 x 48 touch target: a faint white rounded
// square whose strength fades in 150 ms and continues from where it stands.
#pragma once

#include <QWidget>

class QPropertyAnimation;

class StateLayer : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double hoverT READ hoverT WRITE setHoverT)
    Q_PROPERTY(double pressT READ pressT WRITE setPressT)
public:
    explicit StateLayer(QWidget* parent = nullptr);

    double hoverT() const { return hover; }
    double pressT() const { return press; }
    void setHoverT(double value);
    void setPressT(double value);

    // Fades towards a value from the current one.
    void glideHover(double target);
    void glidePress(double target);

    QPropertyAnimation* hoverAnimation() const { return hoverAnim; }
    QPropertyAnimation* pressAnimation() const { return pressAnim; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPropertyAnimation* hoverAnim;
    QPropertyAnimation* pressAnim;
    double hover = 0;
    double press = 0;
};
