// One segment of a segmented control: a plain push button.
#pragma once

#include <QPushButton>

class SegCell : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};
