/*
 * Stands in for a real filter engine by writing each call to a shared journal and imitating a
 * transaction. Added sublayers and filters and requested deletions wait in pending lists; commit
 * applies them to the journal's committed lists, and abort drops them. Calls that return a result
 * first pass through one check that records them and may inject a failure.
 */
#include "platform/recording-filter-engine.h"

#include "platform/error-codes.h"

#include <algorithm>

namespace OrvoPlatform {

// The call is recorded even when it is made to fail. Only addFilter passes a filter name, so for
// other calls a non-empty `failFilter` prevents the failure.
bool RecordingFilterEngine::failing(const QString& call, const QString& filter) const
{
    journal->calls << call;
    if (journal->failCall != call) return false;
    return journal->failFilter.isEmpty() || journal->failFilter == filter;
}

Result RecordingFilterEngine::open()
{
    if (failing(QStringLiteral("open"))) return journal->failCode;
    journal->open = true;
    return 0;
}

Result RecordingFilterEngine::beginTransaction()
{
    return failing(QStringLiteral("begin")) ? journal->failCode : 0;
}

// Without an injected failure it still answers "not found", and the committed sublayers stay as
// they are.
Result RecordingFilterEngine::deleteSublayer(const QUuid&)
{
    return failing(QStringLiteral("deleteSublayer")) ? journal->failCode : quint32(OrvoError::FwpNotFound);
}

Result RecordingFilterEngine::addSublayer(const SublayerSpec& sublayer)
{
    if (failing(QStringLiteral("addSublayer"))) return journal->failCode;
    pendingSublayers << sublayer;
    return 0;
}

Result RecordingFilterEngine::addFilter(const FilterSpec& filter)
{
    if (failing(QStringLiteral("addFilter"), filter.name)) return journal->failCode;
    journal->pending << filter;
    return 0;
}

Result RecordingFilterEngine::deleteFilter(const QUuid& key)
{
    if (failing(QStringLiteral("deleteFilter"))) return journal->failCode;
    // Only committed filters count: one added in the open transaction is not found. The filter
    // stays listed until commit.
    const bool committed = std::any_of(journal->filters.begin(), journal->filters.end(),
                                       [&key](const FilterSpec& f) { return f.key == key; });
    if (!committed) return OrvoError::FwpNotFound;
    pendingDeletes << key;
    return 0;
}

Result RecordingFilterEngine::commit()
{
    if (failing(QStringLiteral("commit"))) return journal->failCode;
    journal->sublayers << pendingSublayers;
    // Deletions come before additions, so a filter deleted and added again under the same key in
    // one transaction survives.
    journal->filters.removeIf([this](const FilterSpec& f) { return pendingDeletes.contains(f.key); });
    journal->filters << journal->pending;
    pendingSublayers.clear();
    pendingDeletes.clear();
    journal->pending.clear();
    return 0;
}

void RecordingFilterEngine::abort()
{
    journal->calls << QStringLiteral("abort");
    pendingSublayers.clear();
    pendingDeletes.clear();
    journal->pending.clear();
}

void RecordingFilterEngine::close()
{
    journal->calls << QStringLiteral("close");
    journal->open = false;
    journal->sublayers.clear();
    journal->filters.clear();
}

} // namespace OrvoPlatform
