// A frame that runs its action on a left-button release inside it. Presses are
// accepted so that they do not reach the widget behind.
#pragma once

#include <QFrame>

#include <functional>

class ClickFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ClickFrame(QWidget* parent = nullptr);

    // Run on a left release inside the frame; may be empty.
    std::function<void()> action;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
