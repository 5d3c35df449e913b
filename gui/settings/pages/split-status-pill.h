// The home page's split status: the pill under the connect control (split
// icon, one line saying whether any split routing is on, a chevron down) and
// the function that keeps such a line current. The home page places the pill
// (or a label of its own) and runs showSplitStatus after every split change.
#pragma once

#include "gui/widgets/split-pill.h"

class QLabel;

// "Split tunneling on/off", elided at the right to 260 px at 13 px weight 500.
void showSplitStatus(QLabel* label, bool appSplitEnabled);

class SplitStatusPill : public SplitPill
{
    Q_OBJECT
public:
    explicit SplitStatusPill(QWidget* parent = nullptr);

    // The status line; the window keeps it as its split status label.
    QLabel* statusLabel() const { return label; }
    void showStatus(bool appSplitEnabled) { showSplitStatus(label, appSplitEnabled); }

private:
    QLabel* label = nullptr;
};
