// The home page's drawer: a panel with rounded top corners over the bottom
// edge that the user taps or drags to reveal the server list. It turns the
// pointer's gestures into callbacks and leaves geometry and animation to its
// owner. It also forwards hover to one watched child from its own tracking.
#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>

class DrawerFrame : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int drawerHeight READ drawerHeight WRITE setDrawerHeight)
public:
    explicit DrawerFrame(QWidget* parent = nullptr);

    // A press and release closer than the drag distance.
    std::function<void()> onTap;
    // A left press, with the height at that moment.
    std::function<void(int)> onPress;
    // A drag's wished height, between collapsedHeight and maxDragHeight.
    std::function<void(int)> onDrag;
    // A drag ended; true when the pointer ended above where it was pressed.
    std::function<void(bool)> onRelease;

    // The child that gets enter and leave from the drawer's mouse tracking.
    QPointer<QWidget> watched;
    bool watchedHovered = false;
    int collapsedHeight = 143;
    int maxDragHeight = 585;
    bool largeRadius = false;

    int drawerHeight() const { return height(); }
    void setDrawerHeight(int value) { setFixedHeight(value); }
    void setWatchedHover(bool hovered);
    bool isPressed() const { return pressed; }
    bool isDragging() const { return dragging; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void trackWatched(QPoint p);

    bool pressed = false;
    bool dragging = false;
    int pressY = 0;
    int pressHeight = 0;
};
