// What the provisioning sheets build their cards from: wrapped themed text,
// and an opened sheet headed by a back button that closes it.
#pragma once

#include <QString>

class BottomSheets;
class QLabel;
class QVBoxLayout;

// `spacing` is the letter spacing in pixels; `colour` a palette colour `themed` maps.
QLabel* sheetLabel(const QString& text, int px, int weight, double spacing, const char* colour);

// The general sheet opened empty, with its back header; the caller fills and shows it.
QVBoxLayout* openBackSheet(BottomSheets& sheets, int bottomMargin);
