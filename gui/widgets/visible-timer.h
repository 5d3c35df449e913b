// The repaint timer of an animated widget. Its owner says whether it wants the
// ticks; they arrive only while the owner is shown, so a window hidden in the
// tray or minimised costs nothing, and the animation picks up where it stood.
#pragma once

#include <QTimer>

class QWidget;

class VisibleTimer : public QTimer
{
    Q_OBJECT
public:
    VisibleTimer(int intervalMs, QWidget* owner);

    // Ticks wanted (they start as soon as the owner shows) or not (stops now).
    void setWanted(bool on);
    bool isWanted() const { return wanted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QWidget* owner;
    bool wanted = false;
    // Follows the owner's show and hide events; a minimised window keeps
    // isVisible() but gets a spontaneous hide.
    bool ownerShown = false;
};
