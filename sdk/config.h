#pragma once
// How the simulated networks behave: fill rate and load latency per ad kind, what the viewer does
// with a full-screen advert, the video SDK's placements and the consent answer. Read from
// data/ads.json, from the command line (a JSON text) and from the automation command `ads`; each
// source changes only the keys it names.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sdk {

/// What the viewer does with a full-screen advert.
enum class Viewer {
    Watch,   ///< watches to the end (after advertSeconds), then closes it: rewarded adverts pay
    Close,   ///< closes it after leaveAfter seconds: no reward; a video reports Skipped
    Skip,    ///< skips it after leaveAfter seconds: no reward; a video reports Skipped
    Fail,    ///< the advert fails to play: a video reports Failed, a primary advert just closes
    Wait,    ///< stays until automation (or the close button in a window) ends it
};
[[nodiscard]] const char* toString(Viewer v);
[[nodiscard]] std::optional<Viewer> viewerFromString(std::string_view s);

/// One ad kind of a network: "banner", "interstitial", "rewarded", or a video placement id.
struct KindConfig {
    double fillRate = 1.0;  ///< chance, 0..1, that a load gets an advert
    double latency = 0.5;   ///< real seconds from a load to its loaded or failed event
};

/// How the consent question is answered.
enum class ConsentMode {
    Answer,  ///< the player answers `consentAnswer` after consentDelay real seconds
    Error,   ///< the request raises sdk::tracking::Error
    Never,   ///< nobody answers (until automation or the dialog does)
    Dialog,  ///< a dialog asks the player (in a window; headless it behaves as Never)
};

struct NetworkConfig {
    /// Seed of the networks' own generator; 0 takes the engine's seed when the networks start.
    std::uint64_t seed = 0;
    /// Settings of each kind; kinds not listed use `defaults`.
    std::map<std::string, KindConfig, std::less<>> kinds;
    KindConfig defaults;
    Viewer viewer = Viewer::Watch;
    double advertSeconds = 5;   ///< length of a full-screen advert, real seconds
    double leaveAfter = 2;      ///< when a closing or skipping viewer leaves, real seconds
    bool videoSupported = true;
    std::vector<std::string> videoPlacements{"video", "rewardedVideo"};
    std::string videoDefaultPlacement = "video";
    double videoRetrySeconds = 30;  ///< a video placement without fill tries again after this
    ConsentMode consent = ConsentMode::Answer;
    std::string consentAnswer = "3";
    double consentDelay = 0.5;      ///< real seconds from the request to the answer
    bool rememberConsent = true;    ///< keep the answer in the user data folder for later runs

    [[nodiscard]] const KindConfig& kind(std::string_view name) const;
};

/// Applies the keys of a JSON object text to `config`. False, with `error` naming the key and
/// what is wrong with it, when the text is not a valid configuration; `config` is then unchanged.
///
///   {"seed": 7, "fillRate": 1, "latency": 0.5,
///    "kinds": {"banner": {"fillRate": 0.5, "latency": 1}, "rewardedVideo": {"fillRate": 0}},
///    "viewer": "watch" | "close" | "skip" | "fail" | "wait", "advertSeconds": 5, "leaveAfter": 2,
///    "video": {"supported": true, "placements": ["video", "rewardedVideo"],
///              "defaultPlacement": "video", "retrySeconds": 30},
///    "consent": {"mode": "answer" | "error" | "never" | "dialog", "answer": "3", "delay": 0.5,
///                "remember": true},
///    "script": {"interstitial": ["fill", "fail"], "viewer": ["skip", "watch"]}}
///
/// "script" is not configuration: it is returned in `script` for the networks to queue.
struct Script {
    std::vector<std::pair<std::string, std::vector<bool>>> loads;  ///< kind, next outcomes (true = fill)
    std::vector<Viewer> viewers;                                    ///< next full-screen adverts
};
bool applyConfigJson(std::string_view jsonText, NetworkConfig& config, Script* script, std::string& error);
/// The same for a configuration object already parsed (automation's `ads`).
bool applyConfigObject(const nlohmann::json& doc, NetworkConfig& config, Script* script, std::string& error);

}  // namespace sdk
