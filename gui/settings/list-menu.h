// The small menu cards of the two list pages (sites, kill-switch DNS
// exceptions), as data: the page turns each item into a row of the toolkit's
// anchored menu and runs the list operation the item names.
#pragma once

#include <QList>
#include <QString>

struct ListMenuItem
{
    enum class Action
    {
        ImportAdd,     // add the file's entries to the list
        ImportReplace, // replace the list with the file's entries
        Export,        // save the list to a file
        Clear,         // empty the list, after a question
    };

    QString text;
    int height = 48;
    bool destructive = false;
    Action action = Action::Export;
};

struct ListMenu
{
    int width = 300;
    int height = 0;
    QList<ListMenuItem> items;

    // The site split page's more button.
    static ListMenu sites();
    // The kill-switch DNS exceptions page's more button.
    static ListMenu dnsExceptions();
};
