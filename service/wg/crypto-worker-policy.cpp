#include "service/wg/crypto-worker-policy.h"

#include <algorithm>
#include <cmath>

namespace {

using Mode = CryptoWorkerState::Mode;

CryptoWorkerState enter(CryptoWorkerState s, Mode mode, double baseline, double share = -1)
{
    s.mode = mode;
    s.share = share;
    s.streak = 0;
    s.windows = 0;
    s.baseline = baseline;
    s.sum = 0;
    s.counted = 0;
    return s;
}

double mean(const CryptoWorkerState& s)
{
    return s.counted > 0 ? s.sum / s.counted : 0;
}

// Summed from the second window of a mode on: the first still carries the other mode's queues.
void measure(CryptoWorkerState& s, const CryptoWorkerSample& sample)
{
    if (++s.windows == 1) return;
    s.sum += sample.bytesPerSecond;
    ++s.counted;
}

bool turned(const CryptoWorkerState& s, const CryptoWorkerSample& sample, const CryptoWorkerTunables& t)
{
    return s.share >= 0 && sample.bytesPerSecond > 0 && std::abs(sample.sendShare - s.share) > t.shareShift;
}

// Back to the pump alone after workers that did not pay, waiting longer each time.
CryptoWorkerState giveUp(const CryptoWorkerState& s, const CryptoWorkerTunables& t)
{
    CryptoWorkerState next = enter(s, Mode::Alone, 0, s.share);
    const int wait = s.nextBackoff > 0 ? s.nextBackoff : t.backoffWindows;
    next.backoff = wait;
    next.nextBackoff = std::min(wait * 2, t.maxBackoffWindows);
    return next;
}

CryptoWorkerState alone(CryptoWorkerState s, const CryptoWorkerSample& sample, const CryptoWorkerTunables& t)
{
    if (s.backoff > 0 && turned(s, sample, t)) {
        s.backoff = 0, s.nextBackoff = 0; // the failed trial was about other traffic
    } else if (s.backoff > 0) {
        --s.backoff;
        return s;
    }
    if (sample.busy < t.engageBusy) {
        s.streak = 0;
        return s;
    }
    const int n = std::clamp(t.engageWindows, 1, CryptoWorkerState::kRecent);
    std::copy(s.recent + 1, s.recent + n, s.recent);
    s.recent[n - 1] = sample.bytesPerSecond;
    if (++s.streak < n) return s;
    // Judged against a rate that still rises, the workers would take the ramp's gain for theirs.
    const int half = n / 2;
    double older = 0, newer = 0, all = 0;
    for (int i = 0; i < n; ++i) {
        (i < n - half ? older : newer) += s.recent[i];
        all += s.recent[i];
    }
    older /= double(n - half);
    if (half > 0 && newer / double(half) > older * t.steadyRise) return s;
    return enter(s, Mode::Trial, all / n, sample.sendShare);
}

CryptoWorkerState trial(CryptoWorkerState s, const CryptoWorkerSample& sample, const CryptoWorkerTunables& t)
{
    if (turned(s, sample, t)) return enter(s, Mode::Alone, 0); // measured across a turn: void
    measure(s, sample);
    if (s.counted < t.trialWindows) return s;
    if (mean(s) < s.baseline * t.gainNeeded) return giveUp(s, t);
    CryptoWorkerState next = enter(s, Mode::Engaged, 0, s.share);
    next.nextBackoff = 0;
    return next;
}

CryptoWorkerState engaged(CryptoWorkerState s, const CryptoWorkerSample& sample,
                          const CryptoWorkerTunables& t)
{
    if (turned(s, sample, t)) {
        // Measure the new traffic with them for a trial's length, then check it without.
        CryptoWorkerState next = enter(s, Mode::Engaged, 0, sample.sendShare);
        next.windows = std::max(0, t.recheckWindows - t.trialWindows - 1);
        return next;
    }
    measure(s, sample);
    s.streak = sample.busy < t.releaseBusy ? s.streak + 1 : 0;
    if (s.streak >= t.releaseWindows) return enter(s, Mode::Alone, 0); // quiet: no wait before the next trial
    if (s.windows >= t.recheckWindows) return enter(s, Mode::Recheck, mean(s), s.share);
    return s;
}

CryptoWorkerState recheck(CryptoWorkerState s, const CryptoWorkerSample& sample,
                          const CryptoWorkerTunables& t)
{
    if (turned(s, sample, t)) return enter(s, Mode::Alone, 0); // measured across a turn: void
    measure(s, sample);
    if (s.counted < t.trialWindows) return s;
    if (s.baseline >= mean(s) * t.gainNeeded) return enter(s, Mode::Engaged, 0, s.share);
    return giveUp(s, t);
}

} // namespace

CryptoWorkerState decideCryptoWorkers(const CryptoWorkerState& state, const CryptoWorkerSample& sample,
                                      const CryptoWorkerTunables& tunables)
{
    switch (state.mode) {
    case Mode::Alone:
        return alone(state, sample, tunables);
    case Mode::Trial:
        return trial(state, sample, tunables);
    case Mode::Engaged:
        return engaged(state, sample, tunables);
    case Mode::Recheck:
        return recheck(state, sample, tunables);
    }
    return state;
}
