// The simulated player session of the built executable (--session): the same seed gives the same
// report, and under each network setting what it reports agrees with the ad service's rules — no
// two interstitials inside the pacing gap, timed retries only up to the cap, a reward only for a
// rewarded advert watched to the end — and the counts add up.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/process.h"
#include "tests/support/temp_dir.h"

namespace {

using Json = nlohmann::json;

/// Pacing gap and retry cap of the ad service.
constexpr double kGapSeconds = 15.0;
constexpr int kRetryCap = 10;

Json session(double minutes, int seed, const std::string& ads, int* exitCode = nullptr) {
    testsupport::TempDir home("tovren-session");
    const auto r = e2e::runTovren({"--headless", "--session", std::to_string(minutes), "--seed", std::to_string(seed),
                                   "--ads", ads},
                                  {}, {{"XDG_DATA_HOME", home.path().string()}, {"HOME", home.path().string()}},
                                  240000);
    if (exitCode) *exitCode = r.exitCode;
    EXPECT_FALSE(r.timedOut);
    Json j = Json::parse(r.out, nullptr, false);
    EXPECT_TRUE(j.is_object()) << r.out << r.err;
    // The callers read the report's members by name, which for a member that is not there reads
    // freed memory: without a report the test stops here, as failed.
    if (!j.is_object()) throw std::runtime_error("the session gave no report");
    return j;
}

/// The report without what depends on the machine's speed.
Json played(Json j) {
    j.erase("wallSeconds");
    j.erase("timesRealTime");
    return j;
}

TEST(AdsSession, TheSameSeedPlaysTheSameSessionAndAnotherSeedAnother) {
    const std::string ads = R"({"kinds":{"interstitial":{"fillRate":0.5}}})";
    int code = -1;
    const Json a = session(3, 7, ads, &code);
    EXPECT_EQ(code, 0) << a.value("stuck", "");
    const Json b = session(3, 7, ads);
    const Json c = session(3, 8, ads);
    EXPECT_EQ(played(a), played(b));
    EXPECT_NE(played(a)["timeline"], played(c)["timeline"]);
    EXPECT_GE(a["levels"]["started"].get<int>(), 3) << "three minutes hold a few levels";
    EXPECT_EQ(a["frames"], 3 * 60 * 60);
}

struct Setting {
    const char* name;
    const char* ads;
};

// Each setting as the tool's report uses it, plus a viewer who skips every advert.
const Setting kSettings[] = {
    {"as shipped", "{}"},
    {"primary never fills", R"({"kinds":{"banner":{"fillRate":0},"interstitial":{"fillRate":0},"rewarded":{"fillRate":0}}})"},
    {"video unsupported", R"({"video":{"supported":false}})"},
    {"the viewer skips", R"({"viewer":"skip"})"},
};

TEST(AdsSession, WhatItReportsAgreesWithTheRulesUnderEachSetting) {
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.name);
        int code = -1;
        const Json r = session(4, 3, s.ads, &code);
        ASSERT_EQ(code, 0) << r.value("stuck", "");
        const Json& in = r["interstitials"];
        EXPECT_GT(in["requested"].get<int>(), 0);
        EXPECT_EQ(in["requested"].get<int>(),
                  in["scheduled"].get<int>() + in["heldBack"].get<int>() + in["beforeTheService"].get<int>());
        // The service's word on each due interstitial: one network or none (a later request may
        // replace one scheduled before it came due).
        EXPECT_LE(in["shown"].get<int>() + in["nothingToShow"].get<int>(), in["scheduled"].get<int>());

        // A failed attempt is followed by the same level again: the player restarts it.
        const Json& levels = r["timeline"]["levels"];
        for (std::size_t i = 1; i < levels.size(); ++i)
            if (levels[i - 1]["what"] == "failed") {
                EXPECT_EQ(levels[i]["level"], levels[i - 1]["level"]) << levels[i];
            }

        // No interstitial inside the gap after the last one (the game never forces one).
        const Json& shows = r["timeline"]["interstitials"];
        EXPECT_EQ(shows.size(), in["shown"].get<std::size_t>());
        for (std::size_t i = 1; i < shows.size(); ++i)
            EXPECT_GE(shows[i]["start"].get<double>() - shows[i - 1]["end"].get<double>(), kGapSeconds) << shows[i];
        int fallbacks = 0;
        for (const Json& x : shows) fallbacks += x["what"] != "primary";
        EXPECT_EQ(fallbacks, in["fallenBack"].get<int>());

        // Timed retries only while the failures are within the cap, and never more than the cap in a row.
        int retries = 0;
        for (const Json& m : r["timeline"]["marks"])
            if (m.contains("failures")) {
                ++retries;
                EXPECT_LE(m["failures"].get<int>(), kRetryCap) << m;
            }
        int counted = 0;
        for (const auto& [kind, loads] : r["loads"].items()) {
            counted += loads["retries"].get<int>();
            EXPECT_LE(loads["longestRetryRun"].get<int>(), kRetryCap) << kind;
            EXPECT_LE(loads["failed"].get<int>(), loads["requested"].get<int>()) << kind;
        }
        EXPECT_EQ(retries, counted);

        // A reward for each rewarded advert watched to the end, and for nothing else.
        const Json& rw = r["rewarded"];
        int watched = 0, granted = 0;
        for (const Json& v : r["timeline"]["rewarded"]) {
            watched += v["how"] == "watched";
            granted += v["granted"].get<bool>();
            if (v["granted"].get<bool>()) {
                EXPECT_EQ(v["how"], "watched") << v;
            }
        }
        EXPECT_EQ(rw["grantedWithoutAView"], 0);
        EXPECT_EQ(rw["granted"].get<int>(), granted);
        EXPECT_EQ(rw["watchedToTheEnd"].get<int>(), watched);
        EXPECT_EQ(rw["coinsEarned"].get<int>(), 100 * granted);
        EXPECT_EQ(rw["offers"].get<int>(), rw["shown"].get<int>() + rw["notReady"].get<int>());

        const std::string name = s.name;
        if (name == "primary never fills") {
            EXPECT_EQ(in["fallenBack"], in["shown"]) << "every interstitial came from the video network";
            // Every load fails, but the last may still be on its way when the session ends.
            const int requested = r["loads"]["interstitial"]["requested"].get<int>();
            EXPECT_GE(r["loads"]["interstitial"]["failed"].get<int>(), requested - 1);
            EXPECT_GT(r["loads"]["interstitial"]["retries"].get<int>(), 0);
        }
        if (name == "video unsupported") {
            EXPECT_EQ(in["fallenBack"], 0);
            EXPECT_EQ(r["loads"]["video"]["requested"], 0);
        }
        if (name == "the viewer skips") {
            EXPECT_GT(rw["shown"].get<int>(), 0) << "the test needs a rewarded advert to skip";
            EXPECT_EQ(rw["granted"], 0);
        }
        if (name == "as shipped") {
            EXPECT_GT(rw["granted"].get<int>(), 0) << "the test needs a reward";
            EXPECT_GT(in["heldBack"].get<int>(), 0) << "the test needs the gap to hold one back";
        }
    }
}

// Past the first page of levels: with every level of page one open and none of page two, the
// player steps back to page one.
TEST(AdsSession, PlaysOnToTheSecondPageOfLevels) {
    int code = -1;
    // Long enough for the player to get past the first page's ten levels of 300 to 650 m each.
    const Json r = session(25, 4, "{}", &code);
    EXPECT_EQ(code, 0) << r.value("stuck", "");
    EXPECT_EQ(r["frames"], 25 * 60 * 60);
    int furthest = 0;
    for (const Json& l : r["timeline"]["levels"]) furthest = std::max(furthest, l.value("level", 0));
    EXPECT_GT(furthest, 10) << "a level of the second page was played";
}

TEST(AdsSession, ABadNetworkSettingStopsBeforeAnythingIsPlayed) {
    const auto r = e2e::runTovren({"--headless", "--session", "1", "--ads", R"({"fillRate":"all"})"});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("--ads"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

}  // namespace
