// The window's 34 px caption bar: the logo tile and word mark painted at the
// left, the theme switch, the status dot, minimise and close at the right.
// Everything the bar holds sits in its rightmost 170 px, the rest is the
// window's drag area.
#pragma once

#include <QWidget>

#include <functional>

class CapButton;
class StatusDot;

class LuxCaption : public QWidget
{
    Q_OBJECT
public:
    explicit LuxCaption(QWidget* parent = nullptr);

    // Filled once by the window; an empty one makes its button do nothing.
    std::function<void()> onMinimize;
    std::function<void()> onClose;
    std::function<void()> onThemeToggle;
    StatusDot* dot;

    CapButton* themeButton() const { return themeSwitch; }
    CapButton* minimizeButton() const { return minimize; }
    CapButton* closeButton() const { return close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CapButton* themeSwitch;
    CapButton* minimize;
    CapButton* close;
};
