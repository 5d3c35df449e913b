#include "gui/bridge/mobile-bridge.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

// The band the system reserves at the top of the primary screen (a panel
// docked there); 0 when there is none.
int MobileBridge::mobileTopInset() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;
    const int band = screen->availableGeometry().top() - screen->geometry().top();
    return band > 0 ? band : 0;
}

void MobileBridge::mobileCopyText(const QString& t)
{
    QGuiApplication::clipboard()->setText(t, QClipboard::Clipboard);
}

QString MobileBridge::mobileClipboard() const
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard).trimmed();
}
