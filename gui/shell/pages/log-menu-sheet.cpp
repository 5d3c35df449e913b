/*
 * Fills a bottom sheet with one or two text rows and shows it; each action is moved into a
 * closeThen wrapper that becomes its row's click handler.
 */
#include "gui/shell/pages/log-menu-sheet.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/row-builders.h"

#include <QCoreApplication>
#include <QFrame>
#include <QVBoxLayout>

QString copyRowText()
{
    // translate() returns the source text when it finds no translation, so an unchanged "Copy"
    // means falling back to the pair in t().
    const QString translated = QCoreApplication::translate(kTranslationContext, "Copy", "row");
    if (translated != QLatin1String("Copy")) return translated;
    return t("Copy", "Копировать");
}

void openLogMenuSheet(BottomSheets& sheets, bool canCopy, std::function<void()> onRefresh,
                      std::function<void()> onCopy)
{
    QVBoxLayout* layout = sheets.openSheetOverlay();
    layout->setContentsMargins(16, 10, 16, 8);
    const QColor colour = tc(QColor(228, 228, 231));
    layout->addWidget(makeRow(sheets.host(), QPixmap(), t("Refresh", "Обновить"), QString(), nullptr,
                              sheets.closeThen(std::move(onRefresh)), colour));
    if (canCopy)
        layout->addWidget(makeRow(sheets.host(), QPixmap(), copyRowText(), QString(), nullptr,
                                  sheets.closeThen(std::move(onCopy)), colour));
    // Comes last, so that the sheet is fitted with its rows already in the layout.
    sheets.fitAndShowSheet(0, true);
}
