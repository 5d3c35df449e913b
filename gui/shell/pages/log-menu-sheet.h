// The log viewer's menu: a bottom sheet with Refresh and, while the viewer
// holds text, Copy. Each row closes the sheet, then runs its action.
#pragma once

#include <QString>

#include <functional>

class BottomSheets;

void openLogMenuSheet(BottomSheets& sheets, bool canCopy, std::function<void()> onRefresh,
                      std::function<void()> onCopy);

// "Copy" as the menu row says it (its translation carries the context "row").
QString copyRowText();
