// A 48 x 48 icon button with the hover and press overlay.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class StateLayer;

class IconButton : public QWidget
{
    Q_OBJECT
public:
    // `icon` from the catalogue, drawn at 24 px in `colour`.
    IconButton(int icon, const QColor& colour, QWidget* parent = nullptr);

    // Left-button release inside the button.
    std::function<void()> onClick;
    // The pointer entered (true) or left (false).
    std::function<void(bool)> onHover;

    StateLayer* layer() const { return stateLayer; }
    QLabel* iconLabel() const { return glyph; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    StateLayer* stateLayer;
    QLabel* glyph;
};
