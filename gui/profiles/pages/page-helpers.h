// Small pieces the profile pages share.
#pragma once

#include <QString>

class QLayout;
class QLineEdit;
class QToolButton;

// Takes every item out of `layout`: widgets are hidden and deleted later
// (a click may still be running in one), nested layouts and spacers at once.
void clearLayout(QLayout* layout);

// The 48 x 48 header button with a catalogue icon in tc(228, 228, 231).
QToolButton* headerIconButton(int icon, const QString& style);

// The rounded input of the page forms.
QLineEdit* formField(const QString& placeholder);
