// Geo routing: the switch ("geoRoutingEnabled") and the countries whose
// traffic goes direct ("geoCategories": lower-case codes in the order they
// were switched on). An empty list counts as Russia wherever it is shown or
// sent, but the category switches edit the list as stored.
#pragma once

#include <QString>
#include <QStringList>

class GeoRoutingChoice
{
public:
    // The page's switches, set without running their actions.
    struct View
    {
        bool enabled = false;
        bool ru = true;
        bool cn = false;
    };
    static View view();

    static void setEnabled(bool on);
    // Adds or removes `code` in the stored list; returns what was stored.
    static QStringList setCategory(const QString& code, bool on);

    struct Category
    {
        QString code;
        QString title;
        QString subtitle;
    };
    static QList<Category> categories();
    // One of the codes the page offers.
    static bool isKnownCategory(const QString& code);

    static QString title();
    static QString mainTitle();
    static QString mainSubtitle();
    static QString explanation();
};
