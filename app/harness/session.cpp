/*
 * Plays a timed session with a seeded simulated player and writes what happened as one JSON
 * object. runSession() creates the watch first, because the player is built on it, lets the player
 * run to the end time, closes the watch and only then has report() turn its counters and time
 * spans into JSON. The small helpers above report() each shape one part of it. ScratchDataFolder
 * stands apart: it owns a temporary folder for as long as the object lives.
 */
#include "app/harness/session.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/replay/game_run.h"
#include "app/harness/session_player.h"
#include "app/harness/session_watch.h"
#include "engine/core/engine.h"
#include "game/ads/corvane_ads.h"
#include "sdk/networks.h"

namespace app {

namespace {

using Json = nlohmann::ordered_json;
using session::Span;

/// Whole hundredths (or ten-thousandths for shares), so the report reads without float noise.
double rounded(double v, double per = 100) { return std::round(v * per) / per; }

// A braced list of pairs that each begin with a string becomes a JSON object, and ordered_json
// keeps the keys in the order written here.
Json loads(const session::LoadCounts& c) {
    return {{"requested", c.requested}, {"failed", c.failed}, {"retries", c.retries}, {"longestRetryRun", c.longestRetryRun}};
}

// Times are rounded to hundredths, so 12.3456 becomes 12.35. Text that is empty and a level of 0
// or below are left out of an entry, so a reader must treat those keys as optional. An empty list
// still gives an array.
Json spans(const std::vector<Span>& list) {
    Json out = Json::array();
    for (const Span& s : list) {
        Json j = {{"start", rounded(s.start)}, {"end", rounded(s.end)}};
        if (!s.what.empty()) j["what"] = s.what;
        if (!s.how.empty()) j["how"] = s.how;
        if (s.level > 0) j["level"] = s.level;
        out.push_back(std::move(j));
    }
    return out;
}

Json networkSettings(const sdk::NetworkConfig& c) {
    Json kinds = Json::object();
    for (const char* k : {"banner", "interstitial", "rewarded", "video", "rewardedVideo"})
        kinds[k] = {{"fillRate", c.kind(k).fillRate}, {"latency", c.kind(k).latency}};
    return {{"kinds", kinds},
            {"videoSupported", c.videoSupported},
            {"viewer", sdk::toString(c.viewer)},
            {"advertSeconds", c.advertSeconds},
            {"leaveAfter", c.leaveAfter}};
}

/// The ad service's own settings as the session ended (the percentages are set when it starts).
Json serviceSettings() {
    using game::CorvaneAds;
    // Read when the report is built, so these are the values at the end of the session and not at
    // its start.
    return {{"bannerPercent", CorvaneAds::s_showAdBar()},
            {"interstitialPercent", CorvaneAds::s_showInterstitial()},
            {"videoShare", CorvaneAds::s_showVideo()},
            {"mode", static_cast<int>(CorvaneAds::s_mode())},
            {"gapSeconds", CorvaneAds::kInterstitialGapSeconds},
            {"retrySeconds", CorvaneAds::kRetrySeconds},
            {"maxRetries", CorvaneAds::kMaxRetries},
            {"rewardReloadSeconds", CorvaneAds::kRewardReloadSeconds}};
}

// Gives 0 when there was no time to share, which avoids a division by zero. One second of three
// gives 0.3333.
double share(double part, double whole) { return whole > 0 ? rounded(part / whole, 10000) : 0.0; }

Json report(const SessionRun& run, const session::SessionWatch& w, const session::Player& player, double wallSeconds,
            std::int64_t frames) {
    const session::Counts& c = w.counts();
    const sdk::AdNetworks* n = sdk::AdNetworks::current();
    int complete = 0, failed = 0, abandoned = 0;
    for (const Span& l : w.levels()) {
        // Each comparison adds 0 or 1. A span with other text raises none of the three counts but
        // still appears in the timeline.
        complete += l.what == "complete";
        failed += l.what == "failed";
        abandoned += l.what == "abandoned";
    }
    Json rewarded = spans(w.rewardedViews());
    // spans() keeps the order and length of its input, so index i names the same view in both
    // lists. A change that made it skip entries would put "granted" on the wrong view.
    for (std::size_t i = 0; i < w.rewardedViews().size(); ++i) rewarded[i]["granted"] = w.rewardedViews()[i].granted;
    Json marks = Json::array();
    for (const auto& m : w.marks()) {
        Json mark = {{"at", rounded(m.at)}, {"what", m.what}};
        if (m.failures > 0) mark["failures"] = m.failures;
        marks.push_back(std::move(mark));
    }
    // The session's length in game seconds: 30 minutes are 1800, and played in 12 seconds of wall
    // time they give 150 times real time.
    const double seconds = run.minutes * 60.0;
    Json j;
    j["seed"] = run.seed;
    j["minutes"] = run.minutes;
    j["frames"] = frames;
    j["wallSeconds"] = rounded(wallSeconds);
    j["timesRealTime"] = wallSeconds > 0 ? std::round(seconds / wallSeconds) : 0.0;
    // Null when no ad networks are in place as the report is built.
    j["networks"] = n ? networkSettings(n->config()) : Json();
    j["service"] = serviceSettings();
    j["levels"] = {{"started", player.levelsStarted()}, {"complete", complete}, {"failed", failed}, {"abandoned", abandoned}};
    j["interstitials"] = {{"requested", c.interstitialRequests},
                          {"heldBack", c.heldBack},
                          {"beforeTheService", c.noService},
                          {"scheduled", c.scheduled},
                          {"unanswered", c.unanswered},
                          {"shown", c.interstitialsShown},
                          {"fallenBack", c.fallbacks},
                          {"nothingToShow", c.nothingToShow},
                          {"largestGap", rounded(w.largestGap())},
                          {"smallestGap", rounded(w.smallestGap())}};
    j["rewarded"] = {{"offers", c.rewardedOffers},
                     {"notReady", c.notReady},
                     {"shown", c.rewardedShown},
                     {"watchedToTheEnd", c.rewardedWatched},
                     {"granted", c.rewardsGranted},
                     {"coinsEarned", c.coinsEarned},
                     {"grantedWithoutAView", c.unmatchedRewards}};
    // The joint share divides summed seconds and does not average the two shares: 30 of 60 seconds
    // in the menu and 10 of 40 in the pause give 0.4, not 0.375.
    j["banner"] = {{"menuSeconds", rounded(c.menuSeconds)},
                   {"pauseSeconds", rounded(c.pauseSeconds)},
                   {"visibleSeconds", rounded(c.bannerSeconds)},
                   {"menuShare", share(c.bannerMenuSeconds, c.menuSeconds)},
                   {"pauseShare", share(c.bannerPauseSeconds, c.pauseSeconds)},
                   {"menuAndPauseShare",
                    share(c.bannerMenuSeconds + c.bannerPauseSeconds, c.menuSeconds + c.pauseSeconds)}};
    j["loads"] = {{"banner", loads(c.banner)},
                  {"interstitial", loads(c.interstitial)},
                  {"rewarded", loads(c.rewarded)},
                  {"video", loads(c.video)},
                  {"rewardedVideo", loads(c.rewardedVideo)}};
    j["timeline"] = {{"levels", spans(w.levels())},
                     {"pauses", spans(w.pauses())},
                     {"banners", spans(w.banners())},
                     {"interstitials", spans(w.interstitials())},
                     {"rewarded", rewarded},
                     {"marks", marks}};
    return j;
}

}  // namespace

int runSession(GameRun& program, const SessionRun& run, std::ostream& out, std::ostream& progress) {
    engine::Engine& e = program.engine();
    session::SessionWatch watch(e);
    const double endsAt = run.minutes * 60.0;
    session::Player player(program, watch, run.seed, endsAt);
    const auto began = std::chrono::steady_clock::now();
    std::string stuck;
    const double every = run.progressEvery * 60.0;
    double nextLine = every;
    // An interval of 0 installs no callback at all. The callback holds references to the locals
    // here, so they must outlive player.play().
    if (every > 0)
        player.onFrame([&](double now) {
            if (now < nextLine) return;
            // Moves on by one interval, so a frame prints at most one line: with 5 minutes the
            // marks lie at 300, 600 and 900 seconds.
            nextLine += every;
            progress << "session: " << std::lround(now / 60.0) << " of " << run.minutes << " minutes, "
                     << player.levelsStarted() << " levels started" << std::endl;
        });
    try {
        player.play();
    } catch (const session::PlayerStuck& s) {
        // A stuck player does not lose the session: the reason is kept, the report is still
        // written with it, and the exit code becomes 1. Other exceptions pass through, and then no
        // report is written.
        stuck = s.what();
        progress << "session: " << stuck << '\n';
    }
    // Must come before report() reads the watch, and runs after a stuck session too.
    watch.finish();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    Json j = report(run, watch, player, wall, e.clock().frameCount);
    if (!stuck.empty()) j["stuck"] = stuck;
    out << j.dump(1) << '\n';
    return stuck.empty() ? 0 : 1;
}

ScratchDataFolder::ScratchDataFolder() {
    // mkdtemp() writes the chosen name over the six X's in place, so the pattern has to be a
    // writable string and not a literal. If it fails, path_ stays empty, which a caller can test.
    std::string pattern = (std::filesystem::temp_directory_path() / "tovren-session-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
}

ScratchDataFolder::~ScratchDataFolder() {
    // With an error code remove_all() reports a failed deletion there and does not throw it out of
    // the destructor. An empty path means that no folder was made, so there is nothing to remove.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace app
