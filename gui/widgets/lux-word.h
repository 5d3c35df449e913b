// The home page's large state word ("Disconnected", ...), drawn over a soft
// drop shadow 3 px below it. Colour and font come from its user.
#pragma once

#include <QLabel>

class LuxWord : public QLabel
{
    Q_OBJECT
public:
    explicit LuxWord(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
