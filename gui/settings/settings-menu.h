// The Settings menu: eight rows in three groups, each opening a page, the
// last closing the program (the tunnel stays with the service). The News
// row's subtitle is the news badge, which the page keeps current.
#pragma once

#include "gui/settings/row-spec.h"

#include <QList>
#include <QString>

class SettingsMenu
{
public:
    // `languageCode` is the language the interface runs in.
    static QList<RowSpec> rows(const QString& languageCode);
    static QString title();
};
