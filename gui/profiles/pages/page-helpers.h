// Small pieces the profile pages share.
#pragma once

#include "gui/widgets/page-scaffold.h"

#include <QString>

class QLayout;
class QLineEdit;
class QToolButton;

// The 48 x 48 header button with a catalogue icon in tc(228, 228, 231).
QToolButton* headerIconButton(int icon, const QString& style);

// The rounded input of the page forms.
QLineEdit* formField(const QString& placeholder);
