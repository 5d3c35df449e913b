// Theme helpers that need a widget: read a widget's text colour, grey out a tree.
#pragma once

#include <QColor>

class QWidget;

// The first "color:#rrggbb" of the widget's own sheet, else its foreground colour.
QColor textColor(const QWidget* widget);

// Greys out (or restores) every label under `root` and switches its toggles.
void setTreeEnabled(QWidget* root, bool on);
