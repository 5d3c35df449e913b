// A button of the window's caption bar: minimise, close, or the theme switch
// (a sun in the light theme, a moon in the dark one).
#pragma once

#include <QWidget>

#include <functional>

class CapButton : public QWidget
{
    Q_OBJECT
public:
    enum Kind : int
    {
        Minimize = 0,
        Close = 1,
        ThemeSwitch = 2,
    };

    CapButton(int kind, QWidget* caption = nullptr);

    // Left-button release inside the button.
    std::function<void()> onClick;

    int kind() const { return glyphKind; }
    bool isHovered() const { return hovered; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintGlyph(QPainter& painter, QPointF centre, const QColor& colour) const;

    int glyphKind;
    bool hovered = false;
};
