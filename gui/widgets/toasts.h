// The small card that reports a result, warning or failure in the middle of
// the window, stays for the caller's time, fades out and deletes itself; and
// the same card with Yes and No rows as the question that takes "No" when
// nobody answers in time. Nothing refers to a card once it is shown: its
// timers and animations are its own children or use it as their context.
#pragma once

#include <QString>

#include <functional>

class QFrame;
class QWidget;
struct ToolkitHost;

// A new card in `window`, hidden: the accent card (no dot; wins over `error`)
// or the plain card with its status dot, red for an error.
QFrame* makeToast(QWidget* window, const QString& text, bool error, bool accent);

// Sizes the card (width min(window width - 32, 520), the height its text
// needs at that width), centres it in its window, fades it in, shows and
// raises it.
void finalizeToast(QFrame* card);

// A toast that lets the pointer through and fades out `durationMs` after it
// appeared (the fade-in counts towards the time).
void showToast(const ToolkitHost& host, const QString& text, int durationMs, bool error, bool accent);

// A question card: Yes runs `onYes`, No and the time-out run `onNo` (either
// may be empty); each removes the card at once. Only the first answer counts.
void showQuestion(const ToolkitHost& host, const QString& text, int timeoutMs, std::function<void()> onYes,
                  std::function<void()> onNo);
