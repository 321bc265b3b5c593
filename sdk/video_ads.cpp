/*
 * Simulates a video ad network on top of the shared AdNetworks state. Public calls that need the
 * network look up the current instance, do nothing or answer false without one, and otherwise hand
 * over to NetworksAccess. Initialising lists the placements and starts a load for each; a load
 * ends in ready or error, a show uses up the ready video, and its end starts the next load.
 * Listeners are told only from scheduled callbacks, never inside the call that caused the news.
 */
#include "sdk/video_ads.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "sdk/networks_access.h"

namespace sdk {

namespace {
constexpr const char* kVideoNetwork = "video";

// The parameter `kind` names the event, while the event's "kind" field carries the placement.
// Without a running engine nothing is emitted.
void emitEngineEvent(const char* kind, const std::string& placement) {
    if (engine::Engine* e = engine::Engine::tryCurrent())
        e->events().emit(kind, {{"network", std::string(kVideoNetwork)}, {"kind", placement}, {"id", std::int64_t{0}}});
}
}  // namespace

template <class F>
void NetworksAccess::notifyListeners(AdNetworks& n, F&& call) {
    // A listener may be destroyed by another's notification: its slot is nulled, and compacted after.
    ++n.notifying_;
    // The size is read again on each pass, so a listener added during the round is still reached
    // in it; an index, unlike an iterator, stays usable when the vector grows.
    for (std::size_t i = 0; i < n.listeners_.size(); ++i)
        if (video::Listener* l = n.listeners_[i]) call(*l);
    // A count rather than a flag: should one round run inside another, it goes 1, 2, 1, 0, and
    // slots shift only at 0, when no loop is using them.
    if (--n.notifying_ == 0) std::erase(n.listeners_, nullptr);
}

void NetworksAccess::videoRemoveListener(AdNetworks& n, video::Listener* l) {
    for (auto& slot : n.listeners_)
        if (slot == l) slot = nullptr;
    // Erasing during a round would move later listeners down a slot and make the loop pass over
    // one.
    if (n.notifying_ == 0) std::erase(n.listeners_, nullptr);
}

void NetworksAccess::videoLoadPlacement(AdNetworks& n, std::size_t index) {
    AdNetworks::Placement& p = n.placements_[index];
    p.loading = true;
    n.record(n.requested_, kVideoNetwork, p.id, 0);
    const bool valid = n.videoGameIdValid_;
    // The outcome is settled at the request, not at delivery. An invalid game id stops before
    // drawFill, so it takes no draw.
    const bool filled = valid && n.drawFill(p.id);
    n.schedule(n.config_.kind(p.id).latency, [&n, index, filled, valid] {
        AdNetworks::Placement& q = n.placements_[index];
        q.loading = false;
        q.ready = filled;
        n.record(n.loaded_, kVideoNetwork, q.id, 0, filled);
        const std::string id = q.id;  // a listener may trigger a show that reloads this placement
        if (filled) {
            n.recordDelivery(kVideoNetwork, id, 0, "ready");
            notifyListeners(n, [&](video::Listener& l) { l.OnVideoAdsReady(id); });
            return;
        }
        const std::string message = valid ? "no fill for placement '" + id + "'" : "initialise failed: no game id";
        n.recordDelivery(kVideoNetwork, id, 0, "error", message);
        notifyListeners(n, [&](video::Listener& l) { l.OnVideoAdsDidError(message); });
        // The SDK tries again by itself; without a valid game id there is nothing to try.
        if (valid)
            n.schedule(n.config_.videoRetrySeconds, [&n, index] {
                // By now the placement may be ready or loading again; the check keeps a second
                // load from starting beside the first.
                if (!n.placements_[index].ready && !n.placements_[index].loading) videoLoadPlacement(n, index);
            });
    });
}

namespace video {

const char* toString(ShowResult r) {
    switch (r) {
        case ShowResult::Failed: return "Failed";
        case ShowResult::Skipped: return "Skipped";
        case ShowResult::Finished: return "Finished";
    }
    // Reached only by a value outside the three enumerators.
    return "Failed";
}

Listener::~Listener() {
    if (AdNetworks* n = AdNetworks::current()) NetworksAccess::videoRemoveListener(*n, this);
}

bool isSupported() {
    const AdNetworks* n = AdNetworks::current();
    return n && n->config().videoSupported;
}

}  // namespace video

void NetworksAccess::videoAddListener(AdNetworks& n, video::Listener* l) {
    n.recordCall(kVideoNetwork, "", 0, "addListener");
    // A listener added twice keeps one slot, so it hears each notification once.
    if (std::find(n.listeners_.begin(), n.listeners_.end(), l) == n.listeners_.end()) n.listeners_.push_back(l);
}

void NetworksAccess::videoInitialize(AdNetworks& n, const std::string& gameId) {
    n.recordCall(kVideoNetwork, "", 0, "initialize");
    if (n.videoInitialized_ || !n.config_.videoSupported) return;
    // Set even for an empty game id, so a later call with a proper one changes nothing.
    n.videoInitialized_ = true;
    n.videoGameIdValid_ = !gameId.empty();
    n.placements_.clear();
    for (const std::string& id : n.config_.videoPlacements) n.placements_.push_back(AdNetworks::Placement{id});
    // Loads start once the list is complete, because videoLoadPlacement holds a reference into the
    // vector and its callbacks keep the index.
    for (std::size_t i = 0; i < n.placements_.size(); ++i) videoLoadPlacement(n, i);
}

bool NetworksAccess::videoIsReady(const AdNetworks& n, const std::string& placementId) {
    for (const auto& p : n.placements_)
        if (p.id == placementId) return p.ready;
    return false;
}

void NetworksAccess::videoShow(AdNetworks& n, const std::string& placementId) {
    n.recordCall(kVideoNetwork, placementId, 0, "show");
    // The size stands for "not found": with three placements an unknown id leaves index at 3. The
    // test below must check that first, before indexing.
    std::size_t index = n.placements_.size();
    for (std::size_t i = 0; i < n.placements_.size(); ++i)
        if (n.placements_[i].id == placementId) index = i;
    if (index == n.placements_.size() || !n.placements_[index].ready || n.screen_) {
        const std::string message = "placement '" + placementId + "' is not ready";
        // A refused show, including one made while another advert is on screen, still ends with a
        // finish, so a caller waiting for one is not left hanging.
        n.schedule(0, [&n, placementId, message] {
            n.recordDelivery(kVideoNetwork, placementId, 0, "error", message);
            notifyListeners(n, [&](video::Listener& l) { l.OnVideoAdsDidError(message); });
            n.recordDelivery(kVideoNetwork, placementId, 0, "finish", video::toString(video::ShowResult::Failed));
            notifyListeners(n, [&](video::Listener& l) { l.OnVideoAdsDidFinish(placementId, video::ShowResult::Failed); });
        });
        return;
    }
    // Cleared at once, so isReady answers false and a second show is refused while this video
    // plays.
    n.placements_[index].ready = false;
    OnScreen s;
    s.network = kVideoNetwork;
    s.kind = placementId;
    s.viewer = n.nextViewer();
    n.screenRecord_ = n.record(n.shown_, kVideoNetwork, placementId, 0, true);
    emitEngineEvent("adShown", placementId);
    // Queued before the video goes on screen, hence ahead of the finish that its end callback
    // queues.
    n.schedule(0, [&n, placementId] {
        n.recordDelivery(kVideoNetwork, placementId, 0, "start");
        notifyListeners(n, [&](video::Listener& l) { l.OnVideoAdsDidStart(placementId); });
    });
    n.putOnScreen(std::move(s), [&n, index, placementId](EndAction how) {
        // Any ending other than Finish or Fail counts as Skipped.
        const video::ShowResult result = how == EndAction::Finish ? video::ShowResult::Finished
                                         : how == EndAction::Fail ? video::ShowResult::Failed
                                                                  : video::ShowResult::Skipped;
        n.schedule(0, [&n, index, placementId, result] {
            n.recordDelivery(kVideoNetwork, placementId, 0, "finish", video::toString(result));
            notifyListeners(n, [&](video::Listener& l) { l.OnVideoAdsDidFinish(placementId, result); });
            // The SDK fetches the placement's next video by itself.
            if (!n.placements_[index].loading) videoLoadPlacement(n, index);
        });
    });
}

namespace video {

void addListener(Listener* listener) {
    if (AdNetworks* n = AdNetworks::current(); n && listener) NetworksAccess::videoAddListener(*n, listener);
}

void initialize(const std::string& gameId, bool /*testMode*/) {
    if (AdNetworks* n = AdNetworks::current()) NetworksAccess::videoInitialize(*n, gameId);
}

bool isReady() {
    const AdNetworks* n = AdNetworks::current();
    return n && NetworksAccess::videoIsReady(*n, n->config().videoDefaultPlacement);
}

bool isReady(const std::string& placementId) {
    const AdNetworks* n = AdNetworks::current();
    return n && NetworksAccess::videoIsReady(*n, placementId);
}

void show(const std::string& placementId) {
    if (AdNetworks* n = AdNetworks::current()) NetworksAccess::videoShow(*n, placementId);
}

}  // namespace video

}  // namespace sdk
