// The interface's one set of line icons: 33 glyphs on a 24 x 24 grid, chosen
// by number and drawn in any colour at any size. The interface carries no icon
// files. The stroke glyphs are Lucide's (ISC licence, see LICENSES/).
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class QAbstractButton;

// Icon numbers; any other number draws nothing.
enum OrvoIcon : int
{
    IconHome = 0,
    IconDocument = 1,
    IconList = 2,
    IconSettings = 3,
    IconSplit = 4,
    IconServer = 5,
    IconFeed = 6,
    IconGrid = 7,
    IconSave = 8,
    IconShield = 9,
    IconCancel = 10,
    IconGlobe = 11,
    IconBack = 12,
    IconPlus = 13,
    IconLanguage = 14,
    IconCopy = 15,
    IconMore = 16,
    IconInfo = 17,
    IconEye = 18,
    IconEyeOff = 19,
    IconDownload = 20,
    IconEdit = 21,
    IconChevronDown = 22,
    IconChevronRight = 23,
    IconTrash = 24,
    IconShare = 25,
    IconSearch = 26,
    IconClose = 27,
    IconNews = 28,
    IconQrCode = 29,
    IconRefresh = 30,
    IconSend = 31,
    IconCheck = 32,
};

inline constexpr int kIconCount = 33;

// The icon's SVG body, empty outside 0..32.
QString iconBody(int icon);

// The whole SVG text: the colour's "#rrggbb" (alpha dropped) as the stroke.
// Icons Split and News are filled shapes in #E4E4E7 whatever the colour.
QString iconSvg(int icon, const QColor& colour);

// A size x size pixmap (device pixel ratio 1) with the icon drawn over
// transparency. Rendered afresh on every call.
QPixmap makeIcon(int icon, const QColor& colour, int size);

// A crisp 28 x 22 icon for pill buttons: the glyph in the left 22 x 22, drawn at
// four times the pixels.
void setTintedIcon(QAbstractButton* button, int icon, const QColor& colour);
