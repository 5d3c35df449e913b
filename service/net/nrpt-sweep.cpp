#include "service/net/nrpt-sweep.h"

#include "service/net/nrpt-client.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace {

struct SweepJob
{
    QString prefix;
    std::function<void(const QString&)> log;
    int attempts = 1;
    int delayMs = 0;
};

void sweepBody(const SweepJob& job)
{
    int attempt = 1;
    orvo::nrpt::Sweep result = NrptClient().removeRulesWithPrefix(job.prefix);
    while (!result.ok) {
        if (job.log) {
            job.log(QStringLiteral("warning: DNS policy sweep could not ask WMI (attempt %1 of %2): %3")
                        .arg(attempt)
                        .arg(job.attempts)
                        .arg(result.error));
        }
        if (attempt >= job.attempts) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(job.delayMs));
        result = NrptClient().removeRulesWithPrefix(job.prefix);
        ++attempt;
    }
    // Whatever the table holds now takes effect, also when nothing was left to
    // remove but a crash left the resolver as the last tunnel had it.
    OrvoPlatform::NrptStore::enforce();
    if (job.log && (result.removed > 0 || attempt > 1)) {
        job.log(QStringLiteral("DNS policy sweep: removed %1 rule(s), %2 left (attempt %3)")
                    .arg(result.removed)
                    .arg(result.left)
                    .arg(attempt));
    }
}

} // namespace

void startNrptSweep(const QString& commentPrefix, std::function<void(const QString&)> log, int attempts,
                    int delayMs)
{
    SweepJob job{commentPrefix, std::move(log), attempts, delayMs};
    try {
        std::thread(sweepBody, std::move(job)).detach();
    } catch (const std::system_error&) {
        // No thread, no sweep: the next start of the service tries again.
    }
}
