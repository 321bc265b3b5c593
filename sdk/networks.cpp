/*
 * Runs simulated advert networks on the engine's clock: it takes in configuration, decides whether
 * loads fill, holds one full-screen advert at a time and hands queued events to the game. schedule
 * files a callback with a due time, and platformMessages runs the due ones after updateScreen has
 * ended an advert whose time is up. putOnScreen and endAdvert bracket an advert and keep the
 * game's time in step through holdGameTime. Scripted outcomes and viewers are used up before the
 * generator or the configuration is asked.
 */
#include "sdk/networks.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "sdk/networks_access.h"

namespace sdk {

AdNetworks::AdNetworks(NetworkConfig config) : engine::Module(engine::ModulePhase::Sdk), config_(std::move(config)) {}

AdNetworks::~AdNetworks() = default;

AdNetworks* AdNetworks::current() {
    engine::Engine* e = engine::Engine::tryCurrent();
    return e ? e->module<AdNetworks>() : nullptr;
}

void AdNetworks::setConfig(NetworkConfig c) {
    // Compared before the move overwrites config_. A new fill rate under the same seed carries on
    // the current random sequence; a different seed starts a new one at the next draw.
    if (c.seed != config_.seed) seeded_ = false;
    config_ = std::move(c);
}

bool AdNetworks::configure(std::string_view jsonText, std::string& error) {
    // Works on a copy, so a refused text leaves config_ and the script queues as they were, even
    // if next was partly changed.
    NetworkConfig next = config_;
    Script script;
    if (!applyConfigJson(jsonText, next, &script, error)) return false;
    adopt(std::move(next), std::move(script));
    return true;
}

bool AdNetworks::configureParsed(const nlohmann::json& doc, std::string& error) {
    NetworkConfig next = config_;
    Script script;
    if (!applyConfigObject(doc, next, &script, error)) return false;
    adopt(std::move(next), std::move(script));
    return true;
}

// Runs only after a successful parse. Script entries go behind those already queued, so outcomes
// left from an earlier configuration are used first.
void AdNetworks::adopt(NetworkConfig next, Script script) {
    setConfig(std::move(next));
    for (auto& [kind, outcomes] : script.loads) scriptLoads(kind, std::move(outcomes));
    if (!script.viewers.empty()) scriptViewers(std::move(script.viewers));
}

bool AdNetworks::configureFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "ads config: cannot read " + file.string();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!configure(text.str(), error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

// Each kind has its own queue, and a second script for a kind goes behind the first: [true] and
// then [false, true] gives true, false, true.
void AdNetworks::scriptLoads(std::string_view kind, std::vector<bool> outcomes) {
    for (auto& [k, q] : scriptedLoads_)
        if (k == kind) {
            q.insert(q.end(), outcomes.begin(), outcomes.end());
            return;
        }
    scriptedLoads_.emplace_back(std::string(kind), std::deque<bool>(outcomes.begin(), outcomes.end()));
}

void AdNetworks::scriptViewers(std::vector<Viewer> viewers) {
    scriptedViewers_.insert(scriptedViewers_.end(), viewers.begin(), viewers.end());
}

double AdNetworks::now() const {
    engine::Engine* e = engine::Engine::tryCurrent();
    return e ? e->clock().realtimeSinceStartup : 0.0;
}

std::int64_t AdNetworks::frame() const {
    engine::Engine* e = engine::Engine::tryCurrent();
    return e ? e->clock().frameCount : 0;
}

// Seeding waits until a random number is needed, so a seed set after construction still counts.
// Configured seed 0 means one derived from the engine's seed, or from 1 with no engine.
void AdNetworks::seedIfNeeded() {
    if (seeded_) return;
    std::uint64_t seed = config_.seed;
    if (seed == 0) {
        engine::Engine* e = engine::Engine::tryCurrent();
        // Mixed so the networks never replay the shared generator's sequence for the same seed.
        seed = (e ? e->config().seed : 1) ^ 0xA5D1F00Dull;
    }
    rng_.setSeed(seed);
    seeded_ = true;
}

// Uses up one scripted outcome if the kind has any left. Rates of 0 and 1 are settled without the
// generator, so such kinds do not shift the sequence the others draw from. A rate of 0.25 gives
// the threshold 250000, and a draw below it fills.
bool AdNetworks::drawFill(std::string_view kind) {
    for (auto& [k, q] : scriptedLoads_)
        if (k == kind && !q.empty()) {
            const bool filled = q.front();
            q.pop_front();
            return filled;
        }
    const double rate = config_.kind(kind).fillRate;
    if (rate >= 1.0) return true;
    if (rate <= 0.0) return false;
    seedIfNeeded();
    return rng_.range(0, 1000000) < static_cast<int>(rate * 1000000.0);
}

Viewer AdNetworks::nextViewer() {
    // Scripted viewers come first even in a window, so a scripted Watch ends its advert there
    // without the close button.
    if (!scriptedViewers_.empty()) {
        const Viewer v = scriptedViewers_.front();
        scriptedViewers_.pop_front();
        return v;
    }
    // In a window the person at the screen is the viewer: the advert waits for the close button.
    return windowed_ ? Viewer::Wait : config_.viewer;
}

// A negative delay counts as 0. The sequence number orders events with equal due times and tells
// platformMessages which ones were queued before its pass.
void AdNetworks::schedule(double delay, std::function<void()> deliver) {
    pending_.push_back(Pending{now() + std::max(0.0, delay), nextSeq_++, std::move(deliver)});
}

void AdNetworks::platformMessages() {
    if (pending_.empty() && !screen_) return;
    // Has to come before the limit is read: an advert that ends here queues its closing event
    // below the limit, so the event goes out in this pass and not a frame later.
    updateScreen();
    // Only events queued before this point are due now: one queued by a handler running here
    // waits for the next frame, so no handler runs inside the call that caused its event.
    const std::uint64_t limit = nextSeq_;
    const double t = now();
    for (;;) {
        // Picks the earliest due time, then the lowest sequence number. At t = 3.0, events due at
        // 2.0 (number 5), 1.5 (number 7) and 2.0 (number 4) run as 7, 4, 5. The search starts over
        // after each delivery because a handler may have changed the list.
        std::size_t best = pending_.size();
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const Pending& p = pending_[i];
            if (p.seq >= limit || p.due > t) continue;
            if (best == pending_.size() || p.due < pending_[best].due ||
                (p.due == pending_[best].due && p.seq < pending_[best].seq))
                best = i;
        }
        if (best == pending_.size()) break;
        // Taken out of the list before it runs, because a handler may call schedule, and a growing
        // vector would move the function while it executes.
        std::function<void()> deliver = std::move(pending_[best].deliver);
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(best));
        deliver();
    }
}

// The caller sets screenRecord_ first, since endAdvert marks that record. With t = 10,
// advertSeconds 30 and leaveAfter 5, Watch leaves at 40, Close and Skip at 15, and Fail at 10,
// which means at the next updateScreen.
void AdNetworks::putOnScreen(OnScreen s, std::function<void(EndAction)> end) {
    const double t = now();
    s.shownAt = t;
    s.endsAt = t + config_.advertSeconds;
    switch (s.viewer) {
        case Viewer::Watch: s.leavesAt = s.endsAt; break;
        case Viewer::Close:
        case Viewer::Skip: s.leavesAt = t + std::min(config_.leaveAfter, config_.advertSeconds); break;
        case Viewer::Fail: s.leavesAt = t; break;
        case Viewer::Wait: s.leavesAt = std::numeric_limits<double>::infinity(); break;
    }
    screen_ = std::move(s);
    screenEnd_ = std::move(end);
    holdGameTime();
}

// The flag follows screen_ alone, so this must be called after each change to screen_; a reset
// without it would leave the game's time held.
void AdNetworks::holdGameTime() const {
    // The player cannot play under a full-screen advert, so the game's time waits for it to close.
    if (engine::Engine* e = engine::Engine::tryCurrent()) e->clock().held = screen_.has_value();
}

void AdNetworks::updateScreen() {
    // Wait has an infinite leavesAt and never passes this test; such an advert stays until
    // endAdvert is called or its ad object is destroyed.
    if (!screen_ || now() < screen_->leavesAt) return;
    switch (screen_->viewer) {
        case Viewer::Watch: endAdvert(EndAction::Finish); break;
        case Viewer::Close: endAdvert(EndAction::Close); break;
        case Viewer::Skip: endAdvert(EndAction::Skip); break;
        case Viewer::Fail: endAdvert(EndAction::Fail); break;
        case Viewer::Wait: break;
    }
}

bool AdNetworks::endAdvert(EndAction action) {
    if (!screen_) return false;
    // Indexed by the EndAction value, so the words must keep the enum's order: Close is 2 and
    // gives "closed".
    static constexpr const char* kEnded[] = {"watched", "skipped", "closed", "failed"};
    markEnded(screenRecord_, kEnded[static_cast<int>(action)]);
    // The callback is moved out and the screen cleared before the call, so it finds no advert on
    // screen, may put up another, and cannot run twice.
    std::function<void(EndAction)> end = std::move(screenEnd_);
    screenEnd_ = nullptr;
    screen_.reset();
    holdGameTime();
    if (end) end(action);
    return true;
}

// Numbers start at 1 and clearRecords does not reset them, so 0 can stand for no record and an old
// number cannot match a newer entry.
std::uint64_t AdNetworks::record(std::vector<AdRecord>& list, std::string_view network, std::string_view kind, int id,
                                 bool filled) {
    AdRecord r;
    r.frame = frame();
    r.realtime = now();
    r.network = network;
    r.kind = kind;
    r.id = id;
    r.filled = filled;
    r.seq = nextRecord_++;
    list.push_back(std::move(r));
    return list.back().seq;
}

// Searches from the newest entry, where an advert still on screen is likely to be. A number whose
// entry clearRecords has removed is ignored.
void AdNetworks::markEnded(std::uint64_t seq, std::string_view ended) {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
        if (it->seq == seq) {
            it->ended = ended;
            return;
        }
}

void AdNetworks::recordCall(std::string_view network, std::string_view kind, int id, std::string_view op) {
    calls_.push_back(AdCall{frame(), std::string(network), std::string(kind), id, std::string(op)});
}

void AdNetworks::recordDelivery(std::string_view network, std::string_view kind, int id, std::string_view event,
                                std::string_view detail) {
    delivered_.push_back(
        AdDelivery{frame(), std::string(network), std::string(kind), id, std::string(event), std::string(detail)});
}

// Clears the history only: waiting events, the advert on screen and the scripted queues stay.
void AdNetworks::clearRecords() {
    requested_.clear();
    loaded_.clear();
    shown_.clear();
    calls_.clear();
    delivered_.clear();
}

std::size_t AdNetworks::callCount(std::string_view network, std::string_view kind, std::string_view op) const {
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), [&](const AdCall& c) {
        return c.network == network && (kind.empty() || c.kind == kind) && c.op == op;
    }));
}

int AdNetworks::bannerOnScreen() const { return NetworksAccess::bannerOnScreen(*this); }

bool configure(std::string_view jsonText, std::string& error) {
    AdNetworks* n = AdNetworks::current();
    if (!n) {
        error = "ads config: no simulated networks are running";
        return false;
    }
    return n->configure(jsonText, error);
}

}  // namespace sdk
