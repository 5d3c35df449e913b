/*
 * Stands in for the system's route notices with a per-family table of callbacks that a test fires
 * by hand. subscribe() stores the callback unless a refusal is waiting, calls it once, and returns
 * a subscription whose destructor erases the entry again. The table, the refusals and the running
 * callbacks share one mutex, so a callback must not call back into Control, which would lock it
 * twice.
 */
#include "service/net/fake-route-notices.h"

namespace {

// Ends the family's notices when dropped, waiting for one in progress.
class FakeSubscription : public RouteMonitor::Subscription
{
public:
    FakeSubscription(std::shared_ptr<FakeRouteNotices::Control> control, quint16 family,
                     std::function<void(quint16)> end)
        : control(std::move(control)), family(family), end(std::move(end))
    {
    }
    ~FakeSubscription() override { end(family); }

private:
    std::shared_ptr<FakeRouteNotices::Control> control;
    quint16 family;
    std::function<void(quint16)> end;
};

} // namespace

void FakeRouteNotices::Control::refuse(quint16 family, int code)
{
    std::lock_guard<std::mutex> lock(mutex);
    refusals[family] = code;
}

bool FakeRouteNotices::Control::notify(quint16 family)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = callbacks.find(family);
    if (found == callbacks.end()) return false;
    found->second();
    return true;
}

bool FakeRouteNotices::Control::subscribed(quint16 family) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return callbacks.count(family) != 0;
}

FakeRouteNotices::FakeRouteNotices(std::shared_ptr<Control> control) : control(std::move(control)) {}

std::unique_ptr<RouteMonitor::Subscription>
FakeRouteNotices::subscribe(quint16 family, std::function<void()> onChange, int* code)
{
    {
        // Released at the end of this block, since notify() below takes the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> lock(control->mutex);
        if (const auto refused = control->refusals.find(family); refused != control->refusals.end()) {
            *code = refused->second;
            control->refusals.erase(refused);
            return nullptr;
        }
        control->callbacks[family] = std::move(onChange);
    }
    *code = 0;
    control->notify(family); // the first notice comes at once, as the system's does
    // The raw pointer stays valid because the subscription holds `control` for as long as it can
    // call this.
    Control* c = control.get();
    return std::make_unique<FakeSubscription>(control, family, [c](quint16 f) {
        std::lock_guard<std::mutex> lock(c->mutex);
        c->callbacks.erase(f);
    });
}
