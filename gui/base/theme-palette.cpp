/*
 * Supplies colours to the styling code along two separate paths. A token name is resolved through
 * an index into one list of names and member pointers, then read from whichever palette is asked.
 * A literal colour is looked up in a hash built from one three-column list, with one hash per
 * theme. Both paths hang on two globals that start out dark and have to be switched together: one
 * selects the hash, the other points to the palette.
 */
#include "gui/base/theme-palette.h"

namespace {

using Member = const char* ThemePalette::*;

// Each row ties a name to its member, so the order here need not follow the struct. A new token
// needs a member, a row, a higher kTokenCount and a value in both palettes. A count raised without
// its row leaves a null name at the end.
const struct
{
    const char* name;
    Member member;
} kTokens[ThemePalette::kTokenCount] = {
    {"textPrimary", &ThemePalette::textPrimary},
    {"textSecondary", &ThemePalette::textSecondary},
    {"textTertiary", &ThemePalette::textTertiary},
    {"textInverted", &ThemePalette::textInverted},
    {"textAccent", &ThemePalette::textAccent},
    {"textDisabled", &ThemePalette::textDisabled},
    {"bgBase", &ThemePalette::bgBase},
    {"bgSurface", &ThemePalette::bgSurface},
    {"bgSurfaceAlt", &ThemePalette::bgSurfaceAlt},
    {"bgField", &ThemePalette::bgField},
    {"bgSelected", &ThemePalette::bgSelected},
    {"bgSheet", &ThemePalette::bgSheet},
    {"bgPanel", &ThemePalette::bgPanel},
    {"bgPanelAlt", &ThemePalette::bgPanelAlt},
    {"bgAction", &ThemePalette::bgAction},
    {"bgActionHover", &ThemePalette::bgActionHover},
    {"bgActionPress", &ThemePalette::bgActionPress},
    {"bgHoverLayer", &ThemePalette::bgHoverLayer},
    {"bgPressLayer", &ThemePalette::bgPressLayer},
    {"bgDdHover", &ThemePalette::bgDdHover},
    {"bgDdPress", &ThemePalette::bgDdPress},
    {"borderFaint", &ThemePalette::borderFaint},
    {"borderSoft", &ThemePalette::borderSoft},
    {"borderMedium", &ThemePalette::borderMedium},
    {"borderBold", &ThemePalette::borderBold},
    {"borderEmphasis", &ThemePalette::borderEmphasis},
    {"borderAccent", &ThemePalette::borderAccent},
    {"borderField", &ThemePalette::borderField},
    {"borderFocus", &ThemePalette::borderFocus},
    {"accentLight", &ThemePalette::accentLight},
    {"accentDefault", &ThemePalette::accentDefault},
    {"accentDark", &ThemePalette::accentDark},
    {"statusDestructive", &ThemePalette::statusDestructive},
    {"iconDefault", &ThemePalette::iconDefault},
    {"iconSecondary", &ThemePalette::iconSecondary},
    {"iconTertiary", &ThemePalette::iconTertiary},
    {"iconInverted", &ThemePalette::iconInverted},
    {"scrollHandle", &ThemePalette::scrollHandle},
    {"glow", &ThemePalette::glow},
};

// Source colour, its dark fold and its light counterpart.
const char* const kRemaps[][3] = {
    {"fafafa", "fafafa", "0a0a0b"},
    {"e4e4e7", "b4b4b6", "55555a"},
    {"a1a1aa", "7c7c7e", "5f5f64"},
    {"09090b", "0a0a0b", "ffffff"},
    {"fdba74", "ffc98d", "d97706"},
    {"6a6a72", "55555a", "b4b4b6"},
    {"101012", "0a0a0b", "ffffff"},
    {"18181b", "141416", "fafafa"},
    {"1f1f23", "1c1c1f", "f4f4f4"},
    {"1e1e23", "141416", "fafafa"},
    {"313136", "1c1c1f", "efefef"},
    {"3f3f46", "232326", "e4e4e4"},
    {"52525b", "3a3a3e", "c9c9c9"},
    {"d4d4d8", "e4e4e4", "232326"},
    {"2a2a2d", "1c1c1f", "f4f4f4"},
    {"3a3a3f", "232326", "e4e4e4"},
    {"26262b", "1c1c1f", "f4f4f4"},
    {"2e2e33", "232326", "e4e4e4"},
    {"4a4a4e", "232326", "e4e4e4"},
    {"f2f2f5", "fafafa", "0a0a0b"},
    {"9a9aa3", "7c7c7e", "5f5f64"},
    {"8a8a8a", "3a3a3e", "c9c9c9"},
    {"d3d3d6", "fafafa", "0a0a0b"},
    {"dedee1", "e4e4e4", "232326"},
    {"f87171", "e5484d", "c42b31"},
    {"d9534f", "e5484d", "c42b31"},
    {"c92b30", "c92a30", "b3262c"},
    {"e75c5c", "e5484d", "c42b31"},
    {"fbb751", "ffc98d", "d97706"},
    {"d97706", "d97706", "d97706"},
    {"f59e0b", "f59e0b", "b45309"},
    {"ffffff", "fafafa", "ffffff"},
    {"000000", "000000", "000000"},
    {"b39ddb", "b39ddb", "b39ddb"},
    {"15151b", "0a0a0b", "0a0a0b"},
    {"7c7c7e", "7c7c7e", "5f5f64"},
    // The grading bands keep their colours on dark and take a readable shade on light.
    {"4ade80", "4ade80", "15803d"},
    {"facc15", "facc15", "a16207"},
    {"fb923c", "fb923c", "c2410c"},
};

// Column 0 is the key, `column` the value: 1 for dark, 2 for light. "18181b" gives "141416" from
// column 1 and "fafafa" from column 2. Keys have to be lower case and without "#", since the hash
// compares exactly and callers lower their digits first. If a source colour were listed twice, the
// later row would win.
QHash<QString, QString> buildTable(int column)
{
    QHash<QString, QString> table;
    for (const auto& row : kRemaps)
        table.insert(QString::fromLatin1(row[0]), QString::fromLatin1(row[column]));
    return table;
}

} // namespace

// The index is not checked: it has to lie from 0 to kTokenCount - 1, as in the loop of
// `resolveTokens` that collects the names.
const char* ThemePalette::tokenName(int index)
{
    return kTokens[index].name;
}

const char* ThemePalette::at(int index) const
{
    // The same index names the same token in every palette: 6 is "bgBase", which reads "#0A0A0B"
    // from the dark palette and "#FFFFFF" from the light one.
    return this->*kTokens[index].member;
}

// Values are matched to members by position, in the order the struct declares them, not the order
// of kTokens. Inserting or moving a member means doing the same in both palettes; otherwise the
// code still compiles and later tokens take their neighbours' colours.
const ThemePalette kDarkPalette = {
    "#FAFAFA", "#B4B4B6", "#7C7C7E", "#0A0A0B", "#FFC98D", "#55555A", "#0A0A0B", "#141416",
    "#1C1C1F", "#141416", "#1C1C1F", "#141416", "#232326", "#3A3A3E", "#FAFAFA", "#E4E4E4",
    "#C9C9C9", "#1C1C1F", "#232326", "#1C1C1F", "#232326", "#1C1C1F", "#232326", "#3A3A3E",
    "#55555A", "#FAFAFA", "#FFC98D", "#3A3A3E", "#FAFAFA", "#FFC98D", "#F59E0B", "#D97706",
    "#E5484D", "#B4B4B6", "#7C7C7E", "#3A3A3E", "#0A0A0B", "#3A3A3E", "#FFC98D",
};

// Light text reads at 4.5:1 at least on the light surfaces (WCAG 2.1): the
// tertiary text and the accent text are darker than their dark-theme folds.
const ThemePalette kLightPalette = {
    "#0A0A0B", "#55555A", "#5F5F64", "#FFFFFF", "#B45309", "#B4B4B6", "#FFFFFF", "#FAFAFA",
    "#F4F4F4", "#F4F4F4", "#EFEFEF", "#FFFFFF", "#E4E4E4", "#DCDCDF", "#0A0A0B", "#232326",
    "#3A3A3E", "#F4F4F4", "#E4E4E4", "#F4F4F4", "#E4E4E4", "#EFEFEF", "#E4E4E4", "#C9C9C9",
    "#8A8A8C", "#0A0A0B", "#D97706", "#C9C9C9", "#0A0A0B", "#D97706", "#B45309", "#92400E",
    "#C42B31", "#55555A", "#76767B", "#C9C9C9", "#FFFFFF", "#C9C9C9", "#D97706",
};

// Selects the remap table, while `activePalette` selects the token colours. Changing just one
// would mix light and dark in the same sheet.
bool lightTheme = false;
// Starts on the dark palette to match the flag above, so text themed before loadTheme runs has a
// valid palette.
const ThemePalette* activePalette = &kDarkPalette;

// Function-local statics: built on first use, safe under concurrent first calls.
const QHash<QString, QString>& darkRemapTable()
{
    static const QHash<QString, QString> table = buildTable(1);
    return table;
}

// Apply this mapping once per text, since some results are keys themselves: "18181b" becomes
// "fafafa", and a second pass would turn that into "0a0a0b".
const QHash<QString, QString>& lightRemapTable()
{
    static const QHash<QString, QString> table = buildTable(2);
    return table;
}

// Returning a reference matters: callers compare `constFind` from one call with `constEnd` from
// another, which is valid only on the same hash. The flag is read on each call, so nothing needs
// rebuilding when the theme is set.
const QHash<QString, QString>& themeTable()
{
    return lightTheme ? lightRemapTable() : darkRemapTable();
}
