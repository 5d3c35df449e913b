// A 220 px ring button with the connection word: a spinning arc while busy,
// a full ring otherwise, tinting towards the accent while connected. Its timer
// runs only while busy or easing, and only while the button is shown.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class VisibleTimer;

class CircleButton : public QWidget
{
    Q_OBJECT
public:
    explicit CircleButton(QWidget* parent = nullptr);

    // Any left-button release (the button only sees releases of its own presses).
    std::function<void()> onClick;

    // 0 disconnected, 1 connecting, 2 disconnecting, 3 connected.
    void setState(int value);
    int state() const { return connection; }
    // Dims the button while a bottom sheet is open over it.
    void setSheetOpen(bool open);
    bool isSheetOpen() const { return sheetOpen; }

    qint64 lastTickMs = 0;
    // Arc angle in degrees (a turn a second) and the connected level.
    double spin = 0;
    double level = 0;

    VisibleTimer* timer() const { return ticker; }
    static QString label(int state);

public slots:
    // Every 16 ms while running: turns the arc by the real time elapsed.
    void circleTick();

protected:
    // Milliseconds on the elapsed timer, 0 before it was started.
    virtual qint64 elapsedMs() const;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double target() const;

    VisibleTimer* ticker;
    QElapsedTimer clock;
    int connection = 0;
    bool sheetOpen = false;
};
