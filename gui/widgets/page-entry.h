// How a subsystem registers its pages with the main window: one entry per page
// in a table the subsystem returns. Navigation calls the hooks and
// knows nothing else of the page.
#pragma once

#include "gui/base/page-id.h"

#include <functional>
#include <optional>

class QWidget;

struct PageEntry
{
    OrvoUi::PageId id;
    // Builds the page when it is first shown (or asked for through
    // ensurePage); the page stack owns it. Null: the placeholder page stays.
    std::function<QWidget*()> build;
    // Run before the page is shown, also when it is shown again: refreshes its
    // live content and starts its own timers.
    std::function<void()> shown;
    // Run when another page replaces it: stops its timers.
    std::function<void()> hidden;
    // The page shown instead while simple mode is on.
    std::optional<OrvoUi::PageId> simpleModeRedirect = std::nullopt;
};
