// The split tunnelling sheet the home page's pill opens: what split
// tunnelling is, and a row for each kind saying whether it is on. Built anew
// from the stored state each time; a row closes the sheet, then opens its page.
#pragma once

#include <functional>

class QFrame;
struct PreferencePorts;

namespace SplitSheet {

struct Rows
{
    QFrame* sites = nullptr;
    QFrame* apps = nullptr;
};

Rows open(const PreferencePorts& ports, bool appSplitEnabled, std::function<void()> openSites,
          std::function<void()> openApps);

} // namespace SplitSheet
