// The icon of the window and the tray: "orvo-icon.png" beside the program
// when there is one, else a grey shield drawn here.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

QIcon brandIcon();
// The icon file from `folder`, else the drawn shield.
QIcon brandIconFrom(const QString& folder);
// The 64 x 64 shield in tc(154, 154, 163) on a transparent ground.
QPixmap brandShield();
