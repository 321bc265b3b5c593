/*
 * Implements banner, interstitial and rewarded ad objects on top of the simulated networks. Each
 * object is a shell that forwards to NetworksAccess with its shared AdState, which waiting events
 * hold too, so the state can outlive the object. A load draws its outcome and schedules the event
 * that reports it; a full-screen show takes the screen and schedules opening, reward and closing
 * events; a banner goes on and off screen through updateBanner as its flags change. Delivery
 * checks the owner, the destroyed flag and the ticket, and drops stale events. Calls on an object
 * do nothing unless the networks it was made on are current.
 */
#include "sdk/primary_ads.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "sdk/networks_access.h"

namespace sdk::primary {

namespace detail {

// These words are also the keys that drawFill and config_.kind look up, so a changed word would no
// longer match the outcomes scripted for it.
const char* AdState::kindName() const {
    switch (kind) {
        case AdKind::Banner: return "banner";
        case AdKind::Interstitial: return "interstitial";
        case AdKind::Rewarded: return "rewarded";
    }
    return "banner";
}

// Gives null when the object is not held by a shared_ptr, for example one on the stack. Events
// then rely on primaryOwnerGone clearing owner, which makes them drop out. The void pointer must
// be cast back to the exact class that passed its this pointer to primaryCreate, so kind selects
// the cast.
std::shared_ptr<void> AdState::keepOwner() const {
    if (!owner) return nullptr;
    switch (kind) {
        case AdKind::Banner: return static_cast<BannerView*>(owner)->weak_from_this().lock();
        case AdKind::Interstitial: return static_cast<InterstitialAd*>(owner)->weak_from_this().lock();
        case AdKind::Rewarded: return static_cast<RewardedAd*>(owner)->weak_from_this().lock();
    }
    return nullptr;
}

}  // namespace detail

namespace {

using detail::AdKind;
using detail::AdState;

constexpr const char* kNetwork = "primary";

/// Runs one event's handlers on the object that owns `st`.
void fire(AdState& st, const char* event, const std::string& detail = {}) {
    // The object was deleted while the event waited, so there are no handlers left to run.
    if (!st.owner) return;
    switch (st.kind) {
        case AdKind::Banner: {
            auto& b = *static_cast<BannerView*>(st.owner);
            // Compared as string_view because comparing two const char pointers would compare
            // addresses, not text. An event name the kind has no handler for falls through
            // silently, as "earnedReward" would here.
            if (std::string_view(event) == "loaded") b.onAdLoaded.emit(b, EventArgs{});
            else if (std::string_view(event) == "failedToLoad") b.onAdFailedToLoad.emit(b, AdFailedToLoadEventArgs{detail});
            else if (std::string_view(event) == "opening") b.onAdOpening.emit(b, EventArgs{});
            else if (std::string_view(event) == "closed") b.onAdClosed.emit(b, EventArgs{});
            break;
        }
        case AdKind::Interstitial: {
            auto& a = *static_cast<InterstitialAd*>(st.owner);
            if (std::string_view(event) == "loaded") a.onAdLoaded.emit(a, EventArgs{});
            else if (std::string_view(event) == "failedToLoad") a.onAdFailedToLoad.emit(a, AdFailedToLoadEventArgs{detail});
            else if (std::string_view(event) == "opening") a.onAdOpening.emit(a, EventArgs{});
            else if (std::string_view(event) == "closed") a.onAdClosed.emit(a, EventArgs{});
            break;
        }
        case AdKind::Rewarded: {
            auto& a = *static_cast<RewardedAd*>(st.owner);
            if (std::string_view(event) == "loaded") a.onAdLoaded.emit(a, EventArgs{});
            else if (std::string_view(event) == "failedToLoad") a.onAdFailedToLoad.emit(a, AdFailedToLoadEventArgs{detail});
            else if (std::string_view(event) == "opening") a.onAdOpening.emit(a, EventArgs{});
            else if (std::string_view(event) == "earnedReward") a.onUserEarnedReward.emit(a, Reward{});
            else if (std::string_view(event) == "closed") a.onAdClosed.emit(a, EventArgs{});
            break;
        }
    }
}

void emitEngineEvent(const char* kind, const AdState& st) {
    if (engine::Engine* e = engine::Engine::tryCurrent())
        e->events().emit(kind, {{"network", std::string(kNetwork)},
                                {"kind", std::string(st.kindName())},
                                {"id", static_cast<std::int64_t>(st.id)}});
}

}  // namespace

void initialize(std::function<void(const InitializationStatus&)> onComplete) {
    // With no networks running, onComplete is dropped without being called.
    if (AdNetworks* n = AdNetworks::current()) NetworksAccess::primaryInitialize(*n, std::move(onComplete));
}

// ---- The objects: thin shells over their shared state.

BannerView::BannerView(std::string adUnitId, AdSize, AdPosition position)
    : state_(NetworksAccess::primaryCreate(AdKind::Banner, std::move(adUnitId), this)) {
    // Set after primaryCreate because the shared state is the same for the three kinds and only
    // banners have a position.
    state_->bottom = position == AdPosition::Bottom;
}
// The state may live on in waiting events, so the destructor has to clear its owner pointer before
// the object's memory goes.
BannerView::~BannerView() { NetworksAccess::primaryOwnerGone(*state_); }
void BannerView::loadAd(const AdRequest&) { NetworksAccess::primaryLoad(state_); }
void BannerView::show() { NetworksAccess::primarySetVisible(state_, true); }
void BannerView::hide() { NetworksAccess::primarySetVisible(state_, false); }
void BannerView::destroy() { NetworksAccess::primaryDestroy(state_); }
int BannerView::id() const { return state_->id; }

InterstitialAd::InterstitialAd(std::string adUnitId)
    : state_(NetworksAccess::primaryCreate(AdKind::Interstitial, std::move(adUnitId), this)) {}
InterstitialAd::~InterstitialAd() { NetworksAccess::primaryOwnerGone(*state_); }
void InterstitialAd::loadAd(const AdRequest&) { NetworksAccess::primaryLoad(state_); }
// Turns false as soon as show succeeds, because primaryShow clears loaded, and also while a
// repeated load is under way.
bool InterstitialAd::isLoaded() const { return state_->loaded && !state_->destroyed; }
void InterstitialAd::show() { NetworksAccess::primaryShow(state_); }
void InterstitialAd::destroy() { NetworksAccess::primaryDestroy(state_); }
int InterstitialAd::id() const { return state_->id; }

RewardedAd::RewardedAd(std::string adUnitId)
    : state_(NetworksAccess::primaryCreate(AdKind::Rewarded, std::move(adUnitId), this)) {}
RewardedAd::~RewardedAd() { NetworksAccess::primaryOwnerGone(*state_); }
void RewardedAd::loadAd(const AdRequest&) { NetworksAccess::primaryLoad(state_); }
bool RewardedAd::isLoaded() const { return state_->loaded && !state_->destroyed; }
void RewardedAd::show() { NetworksAccess::primaryShow(state_); }
void RewardedAd::destroy() { NetworksAccess::primaryDestroy(state_); }
int RewardedAd::id() const { return state_->id; }

}  // namespace sdk::primary

namespace sdk {

using primary::detail::AdKind;
using primary::detail::AdState;

void NetworksAccess::primaryInitialize(AdNetworks& n, std::function<void(const primary::InitializationStatus&)> done) {
    n.recordCall(primary::kNetwork, "", 0, "initialize");
    // Scheduled even with no delay, so done runs at a platform-messages point and not inside
    // initialize. Capturing n by reference holds because the function sits in n's own pending
    // list.
    n.schedule(0, [&n, done = std::move(done)] {
        n.recordDelivery(primary::kNetwork, "", 0, "initialized");
        if (done) done(primary::InitializationStatus{});
    });
}

// Without current networks the state is still made, but net stays null and id stays 0, so
// networksOf refuses it from then on, even if networks start later. Banners are listed through
// weak pointers, so the list does not keep a deleted banner's state alive.
std::shared_ptr<AdState> NetworksAccess::primaryCreate(AdKind kind, std::string unit, void* owner) {
    auto st = std::make_shared<AdState>();
    st->kind = kind;
    st->unit = std::move(unit);
    st->owner = owner;
    if (AdNetworks* n = AdNetworks::current()) {
        st->net = n;
        st->id = n->nextId_++;
        n->recordCall(primary::kNetwork, st->kindName(), st->id, "create");
        if (kind == AdKind::Banner) n->banners_.push_back(st);
    }
    return st;
}

// The owner is cleared even when the networks are gone or different, since a waiting event may
// still look at it. updateBanner then sees no owner, closes the banner's record and takes it off
// the list.
void NetworksAccess::primaryOwnerGone(AdState& st) {
    st.owner = nullptr;
    if (AdNetworks* n = networksOf(st); n && st.kind == AdKind::Banner) updateBanner(*n, st);
}

// The test on n comes first, so an object made without networks, whose net is null, does not match
// when there are none now either.
AdNetworks* NetworksAccess::networksOf(const AdState& st) {
    AdNetworks* n = AdNetworks::current();
    return n && n == st.net ? n : nullptr;
}

void NetworksAccess::primaryLoad(const std::shared_ptr<AdState>& sp) {
    AdNetworks* n = networksOf(*sp);
    if (!n) return;
    AdState& st = *sp;
    n->recordCall(primary::kNetwork, st.kindName(), st.id, "load");
    // The call is recorded above even when it is refused here. An advert that has been shown
    // cannot be loaded again; the game needs a new object.
    if (st.destroyed || st.used) return;
    // Both flags are set before updateBanner runs below: a banner on screen then leaves it, and
    // loading makes its record end as "reloading".
    st.loading = true;
    st.loaded = false;
    // Makes earlier loads stale. If load is called twice before the first outcome arrives, the
    // first event carries ticket 1, finds ticket 2 in the state and is dropped, so the game hears
    // one outcome.
    const std::uint64_t ticket = ++st.ticket;
    n->record(n->requested_, primary::kNetwork, st.kindName(), st.id);
    primary::emitEngineEvent("adRequested", st);
    if (st.kind == AdKind::Banner) updateBanner(*n, st);
    // The outcome is drawn now, in call order, so a seed fixes every outcome whatever the timing.
    const bool filled = !st.unit.empty() && n->drawFill(st.kindName());
    // A missing unit id is a failed load that never reaches drawFill, so it uses up neither a
    // scripted outcome nor a random number.
    const char* why = st.unit.empty() ? "no ad unit id" : "no fill";
    // The lambda holds the state through sp and, where the object is shared, the object itself
    // through keep, so a game that drops its last reference while loading still gets the event.
    n->schedule(n->config_.kind(st.kindName()).latency, [n, sp, keep = st.keepOwner(), ticket, filled, why] {
        AdState& s = *sp;
        if (!s.owner || s.destroyed || s.ticket != ticket) return;
        s.loading = false;
        s.loaded = filled;
        n->record(n->loaded_, primary::kNetwork, s.kindName(), s.id, filled);
        n->recordDelivery(primary::kNetwork, s.kindName(), s.id, filled ? "loaded" : "failedToLoad", filled ? "" : why);
        // The banner is put on screen before the handlers run, so a "loaded" handler that asks for
        // the banner on screen already finds it, and one that hides it ends a record that exists.
        if (s.kind == AdKind::Banner) updateBanner(*n, s);
        primary::fire(s, filled ? "loaded" : "failedToLoad", why);
    });
}

void NetworksAccess::primaryShow(const std::shared_ptr<AdState>& sp) {
    AdNetworks* n = networksOf(*sp);
    if (!n) return;
    AdState& st = *sp;
    n->recordCall(primary::kNetwork, st.kindName(), st.id, "show");
    // A refused show changes no state: a loaded advert blocked by another one on screen stays
    // loaded and can be shown later.
    if (!st.loaded || st.destroyed || st.used || n->screen_) {
        engine::logInfo(std::string("primary ads: show of ") + st.kindName() + " #" + std::to_string(st.id) +
                        " ignored: " + (n->screen_ ? "another advert is on screen" : "it is not loaded"));
        return;
    }
    // One load pays for one showing: loaded makes isLoaded false at once, and used blocks further
    // loads and shows of this object.
    st.loaded = false;
    st.used = true;
    OnScreen s;
    s.network = primary::kNetwork;
    s.kind = st.kindName();
    s.id = st.id;
    s.viewer = n->nextViewer();
    // Stored before putOnScreen, because endAdvert uses this number to write how the advert left.
    n->screenRecord_ = n->record(n->shown_, primary::kNetwork, st.kindName(), st.id, true);
    primary::emitEngineEvent("adShown", st);
    std::shared_ptr<void> keep = st.keepOwner();
    const std::uint64_t ticket = st.ticket;
    // Queued before the advert can end, so its sequence number is lower than that of the closing
    // event. Even with a viewer of Fail, where both go out in the same pass, "opening" comes
    // first.
    n->schedule(0, [n, sp, keep, ticket] {
        if (!sp->owner || sp->destroyed || sp->ticket != ticket) return;
        n->recordDelivery(primary::kNetwork, sp->kindName(), sp->id, "opening");
        primary::fire(*sp, "opening");
    });
    // The end callback only schedules. endAdvert can be called from game or test code, and the
    // handlers must not run inside that call.
    n->putOnScreen(std::move(s), [n, sp, keep, ticket](EndAction how) {
        n->schedule(0, [n, sp, keep, ticket, how] {
            AdState& a = *sp;
            if (!a.owner || a.destroyed || a.ticket != ticket) return;
            // Only a rewarded advert watched to its end pays. Skip, Close and Fail go straight to
            // "closed".
            if (a.kind == AdKind::Rewarded && how == EndAction::Finish) {
                n->recordDelivery(primary::kNetwork, a.kindName(), a.id, "earnedReward");
                primary::fire(a, "earnedReward");
                // Checked again because the reward handler may have destroyed or deleted the ad
                // object, and "closed" must not follow then.
                if (!a.owner || a.destroyed) return;
            }
            n->recordDelivery(primary::kNetwork, a.kindName(), a.id, "closed");
            primary::fire(a, "closed");
        });
    });
}

void NetworksAccess::primarySetVisible(const std::shared_ptr<AdState>& sp, bool visible) {
    AdNetworks* n = networksOf(*sp);
    if (!n) return;
    n->recordCall(primary::kNetwork, sp->kindName(), sp->id, visible ? "show" : "hide");
    if (sp->destroyed) return;
    // Kept whether or not a banner is loaded: one hidden before its load finishes stays off screen
    // until show is called.
    sp->visible = visible;
    updateBanner(*n, *sp);
}

void NetworksAccess::primaryDestroy(const std::shared_ptr<AdState>& sp) {
    AdNetworks* n = networksOf(*sp);
    if (!n) return;
    n->recordCall(primary::kNetwork, sp->kindName(), sp->id, "destroy");
    sp->destroyed = true;
    sp->loaded = false;
    sp->loading = false;
    // Drops the events still waiting for this object, including a load outcome or an "opening" not
    // yet delivered.
    ++sp->ticket;
    if (sp->kind == AdKind::Banner) updateBanner(*n, *sp);
    // The network is compared as well as the id, because ids are numbered for primary ads only.
    // The screen is cleared here without endAdvert, so the end callback is discarded and no
    // "closed" event follows; holdGameTime must then run to release the game's time.
    if (n->screen_ && n->screen_->network == primary::kNetwork && n->screen_->id == sp->id) {
        n->markEnded(n->screenRecord_, "destroyed");
        n->screen_.reset();
        n->screenEnd_ = nullptr;
        n->holdGameTime();
    }
}

// Compares where the banner should be with where it is and acts only on a change, so extra calls
// do no harm. bannerRecord doubles as the on-screen flag, which works because record numbers start
// at 1. Call it after changing owner, destroyed, loaded or visible.
void NetworksAccess::updateBanner(AdNetworks& n, AdState& st) {
    const bool on = st.owner && !st.destroyed && st.loaded && st.visible;
    if (on && st.bannerRecord == 0) {
        st.bannerRecord = n.record(n.shown_, primary::kNetwork, st.kindName(), st.id, true);
        primary::emitEngineEvent("adShown", st);
    } else if (!on && st.bannerRecord != 0) {
        // Destroyed wins over reloading, and reloading over hidden. A banner loaded again while on
        // screen ends as "reloading" and gets a new "shown" record if the new load fills.
        n.markEnded(st.bannerRecord, st.destroyed || !st.owner ? "destroyed" : st.loading ? "reloading" : "hidden");
        st.bannerRecord = 0;
    }
    // A banner without an owner or already destroyed cannot come back, so its entry goes, along
    // with entries whose state has expired.
    if (!st.owner || st.destroyed)
        std::erase_if(n.banners_, [&](const std::weak_ptr<AdState>& w) {
            auto s = w.lock();
            return !s || s.get() == &st;
        });
}

// Several banners can be on screen by their records; the one created first is answered. With #2
// and #5 both up, the result is #2 until it is hidden, reloaded or destroyed.
const AdState* NetworksAccess::bannerState(const AdNetworks& n) {
    for (const auto& w : n.banners_)
        if (auto s = w.lock(); s && s->bannerRecord != 0) return s.get();  // kept alive by its BannerView
    return nullptr;
}

int NetworksAccess::bannerOnScreen(const AdNetworks& n) {
    const AdState* s = bannerState(n);
    return s ? s->id : 0;
}

}  // namespace sdk
