#include "service/wg/awg-leash.h"

namespace {

// The network came back while the tunnel was held without a session.
void resumeAfterHold(const AwgLeashInput& in, AwgLeashStep* step)
{
    AwgLeashState& s = step->next;
    step->networkBack = true;
    step->heldForMs = in.now - s.netDownSince;
    s.netDownSince = 0;
    s.leashStart = in.now;
    s.flowRebinds = 0;
}

// Past the leash: roll back, or hold while a session existed and the network is gone.
void leashRanOut(const AwgLeashInput& in, const AwgTimings& t, AwgLeashStep* step)
{
    AwgLeashState& s = step->next;
    if (!in.hadSession || in.localNetwork) {
        step->end = AwgLeashStep::End::RollBackNoHandshake;
        return;
    }
    if (s.netDownSince == 0) {
        s.netDownSince = in.now;
        step->end = AwgLeashStep::End::HoldStarted;
    } else if (in.now - s.netDownSince > t.noNetworkLimitMs) {
        step->end = AwgLeashStep::End::RollBackNoNetwork;
        return;
    }
    s.leashStart = in.now;
}

} // namespace

AwgLeashStep decideLeash(const AwgLeashState& state, const AwgLeashInput& in, const AwgTimings& t)
{
    AwgLeashStep step;
    AwgLeashState& s = step.next;
    s = state;
    if (!in.session && s.sawSession) {
        // A lapsed session (a responder-made one expires without rekeying) gets
        // a fresh leash and handshake instead of an instant roll-back.
        step.restartLapsed = true;
        s.leashStart = in.now;
        s.flowRebinds = 0;
    }
    s.sawSession = in.session;
    if (in.session) {
        step.sessionResumed = s.netDownSince != 0;
        s.netDownSince = 0;
        return step;
    }
    const QList<int>& schedule = in.fast ? t.fastRebindSeconds : t.rebindSeconds;
    step.leashSeconds = in.fast ? t.fastLeashSeconds : t.leashSeconds;
    if (s.netDownSince != 0 && in.localNetwork) resumeAfterHold(in, &step);
    const qint64 elapsed = in.now - s.leashStart;
    if (in.localNetwork && s.flowRebinds < schedule.size() && elapsed / 1000 >= schedule.at(s.flowRebinds)) {
        ++s.flowRebinds;
        step.rebind = true;
    }
    if (elapsed > qint64(step.leashSeconds) * 1000) leashRanOut(in, t, &step);
    return step;
}
