// Small stateless helpers the painted widgets and page builders share: the
// reference font, colour mixing and palette lookup, the radio marks, and the
// restart of a hover or press fade from where it stands.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>

class QVariantAnimation;

// Theme palette entries by index, as the painting code reads them.
enum PaletteIndex : int
{
    kTextPrimary = 0,
    kTextSecondary = 1,
    kTextTertiary = 2,
    kBgBase = 6,
    kBgSurface = 7,
    kBgSurfaceAlt = 8,
    kBgPanel = 12,
    kBgPanelAlt = 13,
    kBorderSoft = 22,
    kBorderMedium = 23,
    kAccentLight = 29,
    kAccentDefault = 30,
    kAccentDark = 31,
    kStatusDestructive = 32,
};

// The active palette's colour at `index` (0..38).
QColor paletteColor(int index);

// `colour` with alpha `darkAlpha` in the dark theme and `lightAlpha` in the light one.
QColor themeAlpha(QColor colour, int darkAlpha, int lightAlpha);

// The application font at a pixel size and weight (100..900); letter spacing
// in absolute pixels, left alone when 0.
QFont refFont(int pixelSize, int weight, double letterSpacing);

// Each channel a + (b - a) * t, truncated; t is not clamped, channels are.
QColor mixColor(const QColor& a, const QColor& b, double t);

// The home drawer's 24 x 24 radio mark in palette colours.
QPixmap radioIcon(bool selected);

// The radio sheet's 24 x 24 radio mark: an accent ring with a disc when
// selected, a quiet ring when not.
QPixmap radioPixmap(bool selected);

// A protocol row's 24 x 24 mark: 0 active, 1 installed, 2 not installed (download).
QPixmap protoRadioPixmap(int state);

// Stops `anim` and runs it again from `current` (the animated member's value)
// to `target`, so a reversed fade continues from where it stands.
void glideTo(QVariantAnimation* anim, const double& current, double target);
