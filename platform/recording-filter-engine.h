// A filter engine that keeps what it is given, for tests of the kill switch's
// use of the engine: which calls came in which order, and what a failure at
// any step leaves behind.
#pragma once

#include "platform/filter-engine.h"
#include "platform/result.h"

#include <QStringList>

namespace OrvoPlatform {

class RecordingFilterEngine : public FilterEngine
{
public:
    // What the engine saw; shared with the test, which may outlive the engine.
    struct Journal
    {
        QStringList calls;             // "open", "begin", "deleteSublayer", ..., "close"
        QList<SublayerSpec> sublayers; // committed
        QList<FilterSpec> filters;     // committed
        QList<FilterSpec> pending;     // in the open transaction
        bool open = false;
        // Failure injection: the call named here answers `failCode`; for
        // "addFilter", only the filter named `failFilter` (any when empty).
        QString failCall;
        QString failFilter;
        quint32 failCode = 0x80320009u;
    };

    explicit RecordingFilterEngine(std::shared_ptr<Journal> journal) : journal(std::move(journal)) {}

    Result open() override;
    Result beginTransaction() override;
    Result deleteSublayer(const QUuid& key) override;
    Result addSublayer(const SublayerSpec& sublayer) override;
    Result addFilter(const FilterSpec& filter) override;
    Result deleteFilter(const QUuid& key) override;
    Result commit() override;
    void abort() override;
    void close() override;

private:
    bool failing(const QString& call, const QString& filter = {}) const;

    std::shared_ptr<Journal> journal;
    QList<SublayerSpec> pendingSublayers;
    QList<QUuid> pendingDeletes;
};

} // namespace OrvoPlatform
