// Writes one boot-log line per mouse release, naming what received it, so a
// boot log shows what the user clicked before something went wrong.
#pragma once

#include <QObject>

class ClickSpy : public QObject
{
    Q_OBJECT
public:
    explicit ClickSpy(QObject* parent = nullptr);

protected:
    // Never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;
};
