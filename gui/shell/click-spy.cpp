/*
 * Logs the class and object name behind each mouse release it filters; returning false lets the
 * event travel on.
 */
#include "gui/shell/click-spy.h"

#include "gui/shell/interface-logs.h"

#include <QEvent>

ClickSpy::ClickSpy(QObject* parent) : QObject(parent) {}

bool ClickSpy::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        bootLog(QStringLiteral("release -> %1 %2")
                    .arg(QString::fromLatin1(watched->metaObject()->className()), watched->objectName()));
    return false;
}
