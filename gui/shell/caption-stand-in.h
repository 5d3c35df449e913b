// The caption bar until the toolkit's painted one arrives: 34 px high, the
// word mark at the left, three buttons in its rightmost 170 px (theme,
// minimise, close) calling the callbacks the window sets.
#pragma once

#include <QWidget>

#include <functional>

class CaptionStandIn : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 34;

    explicit CaptionStandIn(QWidget* parent = nullptr);

    std::function<void()> onMinimize;
    std::function<void()> onClose;
    std::function<void()> onThemeToggle;
};
