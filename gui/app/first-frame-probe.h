// For the start-up benchmark: with ORVO_FIRST_FRAME_REPORT set, the first
// painted frame of the window prints "first-frame rss-kib=<resident memory>"
// on standard output; with the value "exit" the program then quits. With
// ORVO_FIRST_FRAME_OPEN set as well, it then opens a page and prints
// "page-open ms=<time to open and paint it>" before that.
#pragma once

#include <QObject>

#include <functional>

class FirstFrameProbe : public QObject
{
    Q_OBJECT
public:
    static void attachIfAsked(QWidget* window, std::function<void()> openPage = {});

    // Resident memory of this process in KiB; -1 when it cannot be read.
    static long residentKiB();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    void openAndReport();

    std::function<void()> openPage;
    bool exitAfter = false;
    bool reported = false;
};
