// The shell's section: its page table and the diagnostics (the clip audit of
// a page and the tour over every page).
#include "gui/shell/shell-section.h"

#include "gui/base/page-id.h"
#include "gui/shell/pages/audit-tour.h"
#include "gui/shell/pages/clip-audit.h"

#include <QWidget>

ShellSection::ShellSection(const SectionContext& context, Ports ports, QObject* parent)
    : QObject(parent), context(context), ports(std::move(ports)), serviceLogSender(*context.ipc)
{
}

QList<PageEntry> ShellSection::pages()
{
    using P = OrvoUi::PageId;
    return {{P::Log, [this] { return buildLogPage(); }},
            {P::Logging, [this] { return buildLoggingPage(); }, [this] { return refreshLoggingPage(); }},
            {P::LogViewer, [this] { return buildLogViewerPage(); }, [this] { return refreshLogViewerPage(); },
             [this] { return hideLogViewerPage(); }}};
}

// ---- diagnostics -------------------------------------------------------------

void ShellSection::auditClips(int page)
{
    ::auditClips(context.window, page);
}

// Each page the tour shows arms its own audit, as every page switch does.
void ShellSection::onAuditTourStart()
{
    new AuditTour(
        context.window, OrvoUi::kPageCount,
        [this](int page) { context.showPage(static_cast<OrvoUi::PageId>(page), false); }, clipAuditPath());
}
